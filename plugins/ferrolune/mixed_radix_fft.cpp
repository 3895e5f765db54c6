/*
 * Computes complex transforms in place, and real ones of twice the length by adding a split step.
 * Planning factors the length and prepares the tables and an ordered list of exchanges; a
 * transform then makes one butterfly pass per factor on ever shorter spans and applies the
 * exchanges to put the bins in order. The forward real transform splits after the complex one, the
 * inverse splits before it. Planning must succeed before a transform can do anything, and since
 * the odd-radix pass writes to work arrays in the object, one object cannot serve two threads at
 * once.
 */
#include "plugins/ferrolune/mixed_radix_fft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace ferrolune {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

void ReportZeroParameters(int total, int n, int span, int sign) {
  std::fprintf(stderr, "\nerror - zero in fft parameters %d %d %d %d", total, n, span, sign);
}

// Square factors first (16 as 4 x 4, odd squares, then a remaining 4 as 2 x 2), then the
// prime factors of what is left, then the square factors again in reverse order: the
// symmetric arrangement keeps most of the digit reversal a set of pairwise exchanges.
std::vector<int> Factorise(int n) {
  // Each entry here appears twice in the result, once on either side of the middle. For 512, two
  // 4s are taken and 2 is left, which gives 4, 4, 2, 4, 4.
  std::vector<int> squares;
  int rest = n;
  while (rest % 16 == 0) {
    squares.push_back(4);
    rest /= 16;
  }
  for (int j = 3; j * j <= rest; j += 2) {
    while (rest % (j * j) == 0) {
      squares.push_back(j);
      rest /= j * j;
    }
  }
  // At most one factor of 4 can be left after the 16s. For 64 this gives 4, 2, 2, 4.
  if (rest % 4 == 0) {
    squares.push_back(2);
    rest /= 4;
  }
  std::vector<int> factors = squares;
  for (int j = 2; rest > 1; j = j == 2 ? 3 : j + 2) {
    while (rest % j == 0) {
      factors.push_back(j);
      rest /= j;
    }
    // No divisor up to j is left in rest, so once j * j exceeds it, rest is prime. For 22, after
    // the 2 is taken, 11 is added when j reaches 5, without trying further divisors.
    if (j * j > rest && rest > 1) {
      factors.push_back(rest);
      rest = 1;
    }
  }
  factors.insert(factors.end(), squares.rbegin(), squares.rend());
  return factors;
}

}  // namespace

bool MixedRadixFft::Plan(int n) {
  if (n < 1) {
    ReportZeroParameters(n, n, n, 0);
    return false;
  }
  std::vector<int> factors = Factorise(n);
  if (static_cast<int>(factors.size()) > kMaxFactors) {
    std::fprintf(stderr, "\nerror - fft parameter n has more than 15 factors : %d", n);
    return false;
  }
  // Members change only from here on, so a rejected length leaves an earlier plan usable.
  n_ = n;
  factors_ = std::move(factors);
  cos_.resize(n);
  sin_.resize(n);
  for (int t = 0; t < n; ++t) {
    cos_[t] = std::cos(kTwoPi * t / n);
    sin_[t] = std::sin(kTwoPi * t / n);
  }
  const int largest = factors_.empty() ? 1 : *std::max_element(factors_.begin(), factors_.end());
  // Sized for the largest factor, so that one set of arrays serves every odd-radix pass.
  sumRe_.assign(largest, 0.0);
  sumIm_.assign(largest, 0.0);
  diffRe_.assign(largest, 0.0);
  diffIm_.assign(largest, 0.0);

  // After the decimation-in-frequency passes, output bin k = k1 + f1*k2 + f1*f2*k3 + ...
  // sits at position k1*(n/f1) + k2*(n/(f1*f2)) + ...; gather it by following the cycles.
  std::vector<int> source(n);
  // Reads k digit by digit in the factors. With n = 6 and factors 2, 3, bin 3 has the digits 1 and
  // 1 and sits at 1 * 3 + 1 * 1 = 4.
  for (int k = 0; k < n; ++k) {
    int position = 0, rest = k, span = n;
    for (int f : factors_) {
      span /= f;
      position += (rest % f) * span;
      rest /= f;
    }
    source[k] = position;
  }
  swaps_.clear();
  std::vector<bool> done(n, false);
  for (int start = 0; start < n; ++start) {
    if (done[start]) continue;
    done[start] = true;
    // A cycle of length L becomes L - 1 exchanges, and a bin already in place gives none. For n =
    // 6 the cycle 1, 3, 4, 2 gives (1,3), (3,4), (4,2). Neighbouring exchanges share an element,
    // so their order matters.
    for (int at = start; !done[source[at]]; at = source[at]) {
      swaps_.emplace_back(at, source[at]);
      done[source[at]] = true;
    }
  }
  return true;
}

void MixedRadixFft::Radix2(float* data, int span, int sign) {
  const int half = span / 2;
  // The tables hold n-th roots; stepping by n / span reads roots of the current span from them.
  // With n = 512 and span 32 the step is 16.
  const int stride = n_ / span;
  for (int block = 0; block < n_; block += span) {
    for (int j = 0; j < half; ++j) {
      float* a = data + 2 * (block + j);
      float* b = data + 2 * (block + j + half);
      // Both results are formed before either is stored, because the outputs overwrite the inputs.
      const double sumRe = double{a[0]} + b[0], sumIm = double{a[1]} + b[1];
      const double diffRe = double{a[0]} - b[0], diffIm = double{a[1]} - b[1];
      const int t = j * stride;
      const double c = cos_[t], s = sign * sin_[t];
      a[0] = static_cast<float>(sumRe);
      a[1] = static_cast<float>(sumIm);
      b[0] = static_cast<float>(diffRe * c - diffIm * s);
      b[1] = static_cast<float>(diffRe * s + diffIm * c);
    }
  }
}

void MixedRadixFft::Radix4(float* data, int span, int sign) {
  const int quarter = span / 4;
  const int stride = n_ / span;
  for (int block = 0; block < n_; block += span) {
    for (int j = 0; j < quarter; ++j) {
      float* x[4];
      for (int q = 0; q < 4; ++q) x[q] = data + 2 * (block + j + q * quarter);
      const double s02Re = double{x[0][0]} + x[2][0], s02Im = double{x[0][1]} + x[2][1];
      const double d02Re = double{x[0][0]} - x[2][0], d02Im = double{x[0][1]} - x[2][1];
      const double s13Re = double{x[1][0]} + x[3][0], s13Im = double{x[1][1]} + x[3][1];
      // sign * i * (x1 - x3)
      const double r13Re = -sign * (double{x[1][1]} - x[3][1]);
      const double r13Im = sign * (double{x[1][0]} - x[3][0]);
      const double yRe[4] = {s02Re + s13Re, d02Re + r13Re, s02Re - s13Re, d02Re - r13Re};
      const double yIm[4] = {s02Im + s13Im, d02Im + r13Im, s02Im - s13Im, d02Im - r13Im};
      for (int p = 0; p < 4; ++p) {
        // The largest index is 3 * (quarter - 1) * stride, below 3n / 4, so it needs no wrapping.
        const int t = p * j * stride;
        const double c = cos_[t], s = sign * sin_[t];
        x[p][0] = static_cast<float>(yRe[p] * c - yIm[p] * s);
        x[p][1] = static_cast<float>(yRe[p] * s + yIm[p] * c);
      }
    }
  }
}

// y_p = sum_q x_q e^(sign 2 pi i p q / radix), using the symmetry of q and radix - q.
void MixedRadixFft::OddRadix(float* data, int span, int radix, int sign) {
  const int m = span / radix;
  const int stride = n_ / span;
  const int unit = n_ / radix;  // table step of e^(2 pi i / radix)
  const int pairs = (radix - 1) / 2;
  for (int block = 0; block < n_; block += span) {
    for (int j = 0; j < m; ++j) {
      float* base = data + 2 * (block + j);
      // Kept aside because base[0] and base[1] receive the total before the other outputs, which
      // still need the original x0, are computed.
      const double x0Re = base[0], x0Im = base[1];
      double totalRe = x0Re, totalIm = x0Im;
      // Inputs q and radix - q share a cosine and have opposite sines, so their sum and difference
      // are all the later steps need. Once these are saved, the inputs may be overwritten.
      for (int q = 1; q <= pairs; ++q) {
        const float* a = base + 2 * q * m;
        const float* b = base + 2 * (radix - q) * m;
        sumRe_[q] = double{a[0]} + b[0];
        sumIm_[q] = double{a[1]} + b[1];
        diffRe_[q] = double{a[0]} - b[0];
        diffIm_[q] = double{a[1]} - b[1];
        totalRe += sumRe_[q];
        totalIm += sumIm_[q];
      }
      base[0] = static_cast<float>(totalRe);
      base[1] = static_cast<float>(totalIm);
      for (int p = 1; p <= pairs; ++p) {
        double evenRe = x0Re, evenIm = x0Im, oddRe = 0.0, oddIm = 0.0;
        for (int q = 1; q <= pairs; ++q) {
          // The roots repeat after radix steps, and the reduction keeps the index inside the
          // table: for radix 7 with p = q = 3, 9 becomes 2.
          const int t = (p * q % radix) * unit;
          evenRe += sumRe_[q] * cos_[t];
          evenIm += sumIm_[q] * cos_[t];
          oddRe += diffRe_[q] * sin_[t];
          oddIm += diffIm_[q] * sin_[t];
        }
        // y_p = even + sign*i*odd, y_(radix-p) = even - sign*i*odd
        const double outRe[2] = {evenRe - sign * oddIm, evenRe + sign * oddIm};
        const double outIm[2] = {evenIm + sign * oddRe, evenIm - sign * oddRe};
        const int index[2] = {p, radix - p};
        for (int side = 0; side < 2; ++side) {
          float* y = base + 2 * index[side] * m;
          const int t = index[side] * j * stride;
          const double c = cos_[t], s = sign * sin_[t];
          y[0] = static_cast<float>(outRe[side] * c - outIm[side] * s);
          y[1] = static_cast<float>(outRe[side] * s + outIm[side] * c);
        }
      }
    }
  }
}

void MixedRadixFft::Transform(float* data, int sign) {
  if (sign == 0 || n_ == 0) {
    ReportZeroParameters(n_, n_, n_, sign);
    return;
  }
  // Only the sign counts, so the 2 and -2 passed by the real transforms act as 1 and -1.
  const int direction = sign < 0 ? -1 : 1;
  int span = n_;
  // The passes must follow the factor order used in planning, because the exchanges were derived
  // from it. For 512 the spans are 512, 128, 32, 16 and 4.
  for (int f : factors_) {
    if (f == 2) {
      Radix2(data, span, direction);
    } else if (f == 4) {
      Radix4(data, span, direction);
    } else {
      OddRadix(data, span, f, direction);
    }
    span /= f;
  }
  // Applied strictly in stored order, moving the real and imaginary parts together.
  for (auto [a, b] : swaps_) {
    std::swap(data[2 * a], data[2 * b]);
    std::swap(data[2 * a + 1], data[2 * b + 1]);
  }
}

void RealFftSplit(float* data, int n, int sign) {
  if (n == 0 || sign == 0) {
    std::fprintf(stderr, "\nerror - zero in reals parameters : %d : %d ", n, sign);
    return;
  }
  // The angle between neighbouring bins of the 2n-point real transform.
  const double theta = -std::numbers::pi / n;
  const double halfSine = std::sin(theta / 2.0);
  // Equals 1 - cos(theta), computed from the half angle to avoid subtracting two nearly equal
  // numbers.
  const double cd = 2.0 * halfSine * halfSine;
  double sd = std::sin(theta);
  double cn = 1.0, sn = 0.0;
  if (sign < 0) {
    // Element 0 is its own mirror in the complex transform, but bins 0 and n differ in the real
    // one, so the extra element gets a copy to work on. A first value of (3, 1) becomes 4 in bin 0
    // and 2 in bin n.
    data[2 * n] = data[0];
    data[2 * n + 1] = data[1];
  } else {
    // The inverse negates the cosine. The sine step must change sign with it, or the recurrence
    // below would turn the wrong way.
    cn = -1.0;
    sd = -sd;
  }
  // Going to n / 2 visits each mirrored pair once. For even n the last step has a and b on the
  // same element; all inputs are read before the stores, and both stores write the same result.
  for (int step = 0, j = 0; j <= n / 2; ++j) {
    float* a = data + 2 * j;        // element j
    float* b = data + 2 * (n - j);  // its mirror n - j
    const double aa = double{a[0]} + b[0], ab = double{a[0]} - b[0];
    const double ba = double{a[1]} + b[1], bb = double{a[1]} - b[1];
    const double re = cn * ba + sn * ab;
    const double em = sn * ba - cn * ab;
    b[1] = static_cast<float>((em - bb) / 2.0);
    a[1] = static_cast<float>((em + bb) / 2.0);
    b[0] = static_cast<float>((aa - re) / 2.0);
    a[0] = static_cast<float>((aa + re) / 2.0);
    // Advance the rotation by theta with a cheap recurrence, re-anchored every 32 steps
    // so that rounding cannot build up.
    ++step;
    if (step % 32 == 0) {
      cn = std::cos(step * theta);
      sn = std::sin(step * theta);
      if (sign > 0) cn = -cn;
    } else {
      // The new cosine waits in next because the sine update still needs the old one.
      const double next = cn - (cd * cn + sd * sn);
      sn = sd * cn - cd * sn + sn;
      cn = next;
    }
  }
}

void RealForward(MixedRadixFft& fft, float* data) {
  // The split needs the finished bins in natural order, so it comes second. Size() is half the
  // real length: 512 for 1024 samples, in a buffer of 1026 floats.
  fft.Transform(data, -2);
  RealFftSplit(data, fft.Size(), -2);
}

void RealInverse(MixedRadixFft& fft, float* data) {
  // Undoes the forward steps in reverse order; the samples come back multiplied by Size(), and
  // scaling is left to the caller.
  RealFftSplit(data, fft.Size(), 2);
  fft.Transform(data, 2);
}

}  // namespace ferrolune

#pragma once
// In-place mixed-radix complex FFT (Singleton's factorisation: square factors arranged
// symmetrically around the rest, radix-2, radix-4 and odd-radix butterflies, decimation in
// frequency followed by an in-place digit-reversal permutation), and the split step that turns
// an n-point complex transform of 2n real samples into their 2n-point real transform and back.
//
// Data are interleaved (re, im) floats; sums run in double. A transform is planned once (the
// factors, twiddles, permutation and work arrays are allocated then), so that running it never
// allocates.

#include <utility>
#include <vector>

namespace ferrolune {

class MixedRadixFft {
 public:
  static constexpr int kMaxFactors = 15;

  // Plans the n-point transform. Not real-time safe. Returns false, with a message on the
  // standard error stream, for n < 1 or when n needs more than 15 factors.
  bool Plan(int n);
  int Size() const { return n_; }
  const std::vector<int>& Factors() const { return factors_; }

  // Transforms Size() complex values in place: sign < 0 with e^(-i...), sign > 0 with e^(+i...),
  // no scaling. A sign of 0, or a transform that was never planned, is reported on the
  // standard error stream and leaves the data unchanged. Real-time safe.
  void Transform(float* data, int sign);

 private:
  void Radix2(float* data, int span, int sign);
  void Radix4(float* data, int span, int sign);
  void OddRadix(float* data, int span, int radix, int sign);

  int n_ = 0;
  std::vector<int> factors_;
  std::vector<double> cos_;                 // cos(2 pi t / n)
  std::vector<double> sin_;                 // sin(2 pi t / n)
  std::vector<std::pair<int, int>> swaps_;  // the digit-reversal permutation as exchanges
  // Work arrays of the odd-radix butterfly: sums and differences of mirrored inputs.
  std::vector<double> sumRe_, sumIm_, diffRe_, diffIm_;
};

// The real-data split step on n + 1 interleaved complex values (2n + 2 floats).
// sign < 0: `data` holds the n-point complex transform of 2n real samples read as n complex
// pairs; afterwards it holds their real transform, bins 0..n. sign > 0: `data` holds bins
// 0..n of a real transform; afterwards its first n values are ready for the inverse complex
// transform, which then yields n times the 2n real samples. A sign or n of 0 is reported on the
// standard error stream and changes nothing. Real-time safe.
void RealFftSplit(float* data, int n, int sign);

// The forward and inverse real transforms the phase vocoder uses, for N = 2 * fft.Size():
// Forward turns N real samples into bins 0..N/2 (N + 2 floats), unscaled; Inverse turns bins
// 0..N/2 back into N/2 times the samples.
void RealForward(MixedRadixFft& fft, float* data);
void RealInverse(MixedRadixFft& fft, float* data);

}  // namespace ferrolune

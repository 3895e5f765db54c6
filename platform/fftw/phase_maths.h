#pragma once
// Polynomial atan2 and sine/cosine for the per-bin loops of the phase vocoders: accurate to a
// few 1e-12 rad, against the 1e-6 rad a phase vocoder needs, and free of branches and library
// calls, so that a loop over bins vectorises (with the options of vocilex_phase_maths). The
// libm functions were most of the plug-ins' time.
//
// The rounding below adds and subtracts 1.5 * 2^52, which relies on strict IEEE arithmetic:
// never build these with -ffast-math or -fassociative-math.

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace vocilex::fftw {

// The whole number nearest x (ties to even) for |x| < 2^51; NaN stays NaN. Unlike
// std::nearbyint it needs no SSE4.1 to vectorise.
inline double RoundToNearest(double x) {
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52: its ulp is 1
  return (x + kShift) - kShift;
}

namespace phase_maths_detail {

// pi/2 split into a high part with 32 significant bits, so that q * kHalfPiHigh is exact for
// |q| < 2^21, and the rest.
inline constexpr double kHalfPiHigh =
    std::bit_cast<double>(std::bit_cast<std::uint64_t>(std::numbers::pi / 2) & ~std::uint64_t{0x1FFFFF});
inline constexpr double kHalfPiLow = static_cast<double>(std::numbers::pi_v<long double> / 2 - kHalfPiHigh);

// Coefficients, highest power first, fitted by Chebyshev interpolation at 40 digits:
// atan(u) = u + u^3 * P(u^2) on |u| <= tan(pi/8), error below 1.2e-12;
// sin(r) = r + r^3 * S(r^2) and cos(r) = 1 - r^2 / 2 + r^4 * C(r^2) on |r| <= pi/4, errors
// below 1.4e-14 and 1e-15.
inline double AtanTail(double s) {
  return (
      (((((-0.04043224825887161 * s + 0.07135325122330678) * s - 0.09028983500350463) * s + 0.11107495135714474) * s -
        0.14285612511387016) *
           s +
       0.1999999891728858) *
          s -
      0.3333333333144073);
}
inline double SinTail(double s) {
  return ((((-2.4805636241834762e-08 * s + 2.755599092956532e-06) * s - 0.00019841266916985966) * s +
           0.008333333331079223) *
              s -
          0.16666666666663885);
}
inline double CosTail(double s) {
  return ((((2.0700600483433117e-09 * s - 2.7556369695573007e-07) * s + 2.4801585210990515e-05) * s -
           0.0013888888887277342) *
              s +
          0.04166666666666468);
}

}  // namespace phase_maths_detail

// atan2(y, x) in -pi..pi for finite x and y below 1e307 in magnitude, within 2e-12 rad of
// std::atan2, signed zeros included.
inline double FastAtan2(double y, double x) {
  using namespace phase_maths_detail;
  constexpr double kTanEighthPi = 0.41421356237309503;
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  const double larger = ax > ay ? ax : ay;
  const double smaller = ax > ay ? ay : ax;
  // The ratio smaller / larger in 0..1; above tan(pi/8) it moves down by pi/4 through
  // atan(t) = pi/4 + atan((t - 1) / (t + 1)), which keeps the polynomial's range small.
  const bool upper = smaller > kTanEighthPi * larger;
  const double difference = smaller - larger;
  const double sum = smaller + larger;
  const double u = (upper ? difference : smaller) / (upper ? sum : (larger > 0.0 ? larger : 1.0));
  const double s = u * u;
  const double reduced = u + u * s * AtanTail(s);
  const double firstOctant = reduced + (upper ? std::numbers::pi / 4 : 0.0);
  const double reflected = std::numbers::pi / 2 - firstOctant;
  const double firstQuadrant = ay > ax ? reflected : firstOctant;
  const double mirrored = std::numbers::pi - firstQuadrant;
  // copysign rather than signbit, which keeps the loop from vectorising; -0 counts as negative.
  const double angle = std::copysign(1.0, x) < 0.0 ? mirrored : firstQuadrant;
  return std::copysign(angle, y);
}

struct SinCos {
  double sin;
  double cos;
};

// sin(x) and cos(x) for |x| up to 1e6 (accurate to 1e-14 there; phases are best kept wrapped,
// see WrapPhase).
inline SinCos FastSinCos(double x) {
  using namespace phase_maths_detail;
  // x = q * pi/2 + r with |r| <= pi/4; quadrant = q mod 4, found without integer conversion.
  const double q = RoundToNearest(x * (2.0 / std::numbers::pi));
  const double r = (x - q * kHalfPiHigh) - q * kHalfPiLow;
  const double quadrant = q - 4.0 * RoundToNearest((q - 1.5) * 0.25);
  const double s = r * r;
  const double sine = r + r * s * SinTail(s);
  const double cosine = (1.0 - 0.5 * s) + s * s * CosTail(s);
  const bool odd = quadrant == 1.0 || quadrant == 3.0;
  const double sinMagnitude = odd ? cosine : sine;
  const double cosMagnitude = odd ? sine : cosine;
  return {quadrant >= 2.0 ? -sinMagnitude : sinMagnitude,
          quadrant == 1.0 || quadrant == 2.0 ? -cosMagnitude : cosMagnitude};
}

// x moved by whole turns into -pi..pi, within 1e-9 of the exact remainder for |x| up to 1e6.
// A phase sum kept this way stays precise: an unbounded one loses a bit of phase for every
// doubling of its size.
inline double WrapPhase(double x) {
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  return x - kTwoPi * RoundToNearest(x * (1.0 / kTwoPi));
}

}  // namespace vocilex::fftw

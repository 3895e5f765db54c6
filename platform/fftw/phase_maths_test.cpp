/*
 * Measures the polynomial atan2, sine, cosine and phase wrapping against the standard library, on
 * regular grids and on random inputs. The generators have fixed seeds, so a failing input turns up
 * again on the next run. The first two tests also print the largest error they met, which shows
 * how much of the allowed error is used up.
 */
#include "platform/fftw/phase_maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace vocilex::fftw {
namespace {

// Long double because 2 pi as a double is off by about 2.4e-16, which over the 160,000 turns in
// 1e6 grows to about 4e-11.
constexpr long double kTwoPiLong = 2 * std::numbers::pi_v<long double>;

// Every direction, at magnitudes from the smallest normal values to the largest allowed, and
// pairs whose parts differ by up to 600 decades.
TEST(PhaseMaths, Atan2IsWithin2e12RadEverywhere) {
  double worst = 0.0;
  auto check = [&worst](double y, double x) {
    const double error = std::fabs(FastAtan2(y, x) - std::atan2(y, x));
    worst = std::max(worst, error);
    // A failed ASSERT leaves only the lambda, so the sweep goes on. It also fails on a NaN error,
    // which std::max above passes over.
    ASSERT_LT(error, 2e-12) << "y " << y << " x " << x;
  };
  constexpr int kDirections = 1 << 18;
  for (double radius : {1e-300, 1e-9, 1.0, 3.7e4, 1e300}) {
    for (int i = 0; i <= kDirections; ++i) {
      const double angle = std::numbers::pi * (2.0 * i / kDirections - 1.0);
      check(radius * std::sin(angle), radius * std::cos(angle));
    }
  }
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> decade(-300.0, 300.0), mantissa(-1.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    check(mantissa(random) * std::pow(10.0, decade(random)), mantissa(random) * std::pow(10.0, decade(random)));
  }
  for (double y : {0.0, -0.0, 1.0, -1.0}) {
    for (double x : {0.0, -0.0, 1.0, -1.0}) {
      check(y, x);
      // The error check cannot tell 0.0 from -0.0, whose difference is 0: atan2(-0.0, 1.0) must be
      // -0.0, and only the sign bit shows it.
      EXPECT_EQ(std::signbit(FastAtan2(y, x)), std::signbit(std::atan2(y, x))) << y << " " << x;
    }
  }
  std::printf("largest atan2 error: %.3g rad\n", worst);
}

TEST(PhaseMaths, SinCosIsWithin1e13OverPlusMinusAMillion) {
  double worst = 0.0;
  auto check = [&worst](double x) {
    const SinCos fast = FastSinCos(x);
    const double sinError = std::fabs(fast.sin - static_cast<double>(std::sin(static_cast<long double>(x))));
    const double cosError = std::fabs(fast.cos - static_cast<double>(std::cos(static_cast<long double>(x))));
    worst = std::max({worst, sinError, cosError});
    ASSERT_LT(std::max(sinError, cosError), 1e-13) << "x " << x;
  };
  // Densely over the wrapped phases the engines pass, quadrant borders included.
  for (int i = -200000; i <= 200000; ++i) check(i * (4.0 * std::numbers::pi / 200000));
  for (int q = -8; q <= 8; ++q) {
    const double border = (q + 0.5) * std::numbers::pi / 4;
    for (double x : {std::nextafter(border, -10.0), border, std::nextafter(border, 10.0)}) check(x);
  }
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> anywhere(-1e6, 1e6);
  for (int i = 0; i < 300000; ++i) check(anywhere(random));
  check(1e6);
  check(-1e6);
  std::printf("largest sin/cos error: %.3g\n", worst);
}

TEST(PhaseMaths, WrapPhaseMovesByWholeTurnsIntoPlusMinusPi) {
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> anywhere(-1e6, 1e6);
  for (int i = 0; i < 1000000; ++i) {
    // The first 1000 values step from -5.0 to 4.99 and so cross both -pi and pi.
    const double x = i < 1000 ? i * 0.01 - 5.0 : anywhere(random);
    const double wrapped = WrapPhase(x);
    ASSERT_LE(std::fabs(wrapped), std::numbers::pi + 1e-9) << x;
    const long double exact = std::remainder(static_cast<long double>(x), kTwoPiLong);
    // At +-pi the two may choose opposite ends.
    const long double difference = std::fabs(wrapped - exact);
    // With wrapped at pi and exact at -pi the difference is 2 pi, and taking off one turn leaves
    // 0.
    ASSERT_LT(std::min(difference, std::fabs(difference - kTwoPiLong)), 1e-9L) << x;
  }
  EXPECT_TRUE(std::isnan(WrapPhase(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace vocilex::fftw

/*
 * Checks the complex and real transforms against sums computed directly from the definition in
 * double precision. Noise goes through a planned MixedRadixFft in place, so each test keeps the
 * expected values or the input in a separate vector. Other cases pin the order of the factors and
 * the refusal of bad arguments, which must leave the data untouched and report on stderr.
 */
#include "plugins/ferrolune/mixed_radix_fft.h"

#include "plugins/support/testing/signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace ferrolune {
namespace {

// sum_m z_m e^(direction 2 pi i k m / n) over interleaved complex values.
std::vector<std::complex<double>> DirectDft(const std::vector<float>& z, int n, int direction) {
  std::vector<std::complex<double>> out(n);
  for (int k = 0; k < n; ++k) {
    for (int m = 0; m < n; ++m) {
      // Multiplying by 2.0 first keeps the whole angle in double, so k * m / n is not an integer
      // division.
      out[k] += std::complex<double>(z[2 * m], z[2 * m + 1]) *
                std::polar(1.0, direction * 2.0 * std::numbers::pi * k * m / n);
    }
  }
  return out;
}

TEST(MixedRadixFft, MatchesTheDirectTransformForMixedSizesBothWays) {
  for (int n : {1, 2, 3, 4, 5, 6, 7, 9, 12, 15, 16, 30, 45, 49, 64, 98, 360, 512, 1024}) {
    for (int direction : {-1, 1}) {
      MixedRadixFft fft;
      ASSERT_TRUE(fft.Plan(n)) << n;
      std::vector<float> data = plugintest::Noise(2 * n, n);
      const std::vector<std::complex<double>> expected = DirectDft(data, n, direction);
      // Transform works in place, so the reference has to be computed from data before this call.
      // The sign of the second argument picks the direction, matching the sign in DirectDft's
      // exponent.
      fft.Transform(data.data(), 2 * direction);
      for (int k = 0; k < n; ++k) {
        ASSERT_NEAR(data[2 * k], expected[k].real(), 2e-5 * n) << "n " << n << " bin " << k;
        ASSERT_NEAR(data[2 * k + 1], expected[k].imag(), 2e-5 * n) << "n " << n << " bin " << k;
      }
    }
  }
}

TEST(MixedRadixFft, ArrangesSquareFactorsSymmetrically) {
  struct Case {
    int n;
    std::vector<int> factors;
  };
  // Square factors are split into pairs mirrored around the square-free rest: 360 = 3 * 3 * 2 * 2
  // * 10 puts 3 and 2 on each side and leaves 2 and 5 in the middle.
  for (const Case& c : {Case{512, {4, 4, 2, 4, 4}}, Case{45, {3, 5, 3}}, Case{64, {4, 2, 2, 4}},
                        Case{360, {3, 2, 2, 5, 2, 3}}, Case{7, {7}}}) {
    MixedRadixFft fft;
    ASSERT_TRUE(fft.Plan(c.n));
    EXPECT_EQ(fft.Factors(), c.factors) << c.n;
  }
}

TEST(MixedRadixFft, RefusesBadSizesAndSignsAndLeavesDataAlone) {
  MixedRadixFft fft;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(fft.Plan(0));
  // By the same pairing 2^30 becomes seven pairs of 4 around one pair of 2, one factor over the
  // limit of 15.
  EXPECT_FALSE(fft.Plan(1 << 30));  // 16 factors
  std::vector<float> data = plugintest::Noise(8, 1);
  const std::vector<float> original = data;
  fft.Transform(data.data(), -2);  // never planned
  // With a valid plan in place, the zero sign alone must make the next Transform refuse.
  ASSERT_TRUE(fft.Plan(4));
  fft.Transform(data.data(), 0);
  RealFftSplit(data.data(), 0, -2);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(data, original);
  EXPECT_NE(errors.find("error - zero in fft parameters 0 0 0 0"), std::string::npos) << errors;
  EXPECT_NE(errors.find("error - fft parameter n has more than 15 factors : 1073741824"), std::string::npos);
  EXPECT_NE(errors.find("error - zero in reals parameters : 0 : -2 "), std::string::npos);
}

TEST(RealTransform, ForwardIsTheUnscaledRealDftAndInverseReturnsHalfNTimesTheInput) {
  for (int n : {8, 64, 1024, 90}) {
    MixedRadixFft fft;
    // The n real samples are handled as n / 2 complex ones, so the plan has half the length; 90
    // gives the odd length 45.
    ASSERT_TRUE(fft.Plan(n / 2));
    std::vector<float> x = plugintest::Noise(n, 9);
    // The n / 2 + 1 bins need n + 2 floats, two more than the samples.
    x.resize(n + 2, 0.0f);
    std::vector<float> data = x;
    RealForward(fft, data.data());
    for (int k = 0; k <= n / 2; ++k) {
      std::complex<double> expected;
      for (int m = 0; m < n; ++m) expected += double{x[m]} * std::polar(1.0, -2.0 * std::numbers::pi * k * m / n);
      ASSERT_NEAR(data[2 * k], expected.real(), 1e-4 * n) << "n " << n << " bin " << k;
      ASSERT_NEAR(data[2 * k + 1], expected.imag(), 1e-4 * n) << "n " << n << " bin " << k;
    }
    RealInverse(fft, data.data());
    for (int m = 0; m < n; ++m) ASSERT_NEAR(data[m], x[m] * n / 2, 1e-4 * n) << "n " << n << " sample " << m;
  }
}

}  // namespace
}  // namespace ferrolune

/*
 * Checks RealFft against a plain DFT summed term by term, then sends each spectrum back through
 * Inverse to recover the input. One object serves several orders in turn. A second test covers the
 * refusals: false from a transform, an exception from the constructor.
 */
#include "platform/fftw/real_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace vocilex::fftw {
namespace {

// Direct DFT of real input into the compact layout, as the reference.
std::vector<double> DirectDft(const std::vector<double>& x) {
  const int n = static_cast<int>(x.size());
  std::vector<double> out(n + 2);
  // Real input makes the bins above n / 2 conjugates of those below, so these n / 2 + 1 bins hold
  // the whole spectrum.
  for (int k = 0; k <= n / 2; ++k) {
    double re = 0, im = 0;
    for (int m = 0; m < n; ++m) {
      const double angle = -2.0 * std::numbers::pi * k * m / n;
      re += x[m] * std::cos(angle);
      im += x[m] * std::sin(angle);
    }
    out[2 * k] = re;
    out[2 * k + 1] = im;
  }
  return out;
}

TEST(RealFft, ForwardIsUnscaledCompactAndInverseScalesByOneOverN) {
  RealFft fft(3, 10);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  for (int order : {3, 6, 10}) {
    const int n = 1 << order;
    std::vector<double> x(n);
    for (double& v : x) v = noise(random);
    const std::vector<double> input = x;
    // Filled with 99 so that a value Forward fails to write shows up, even the imaginary parts of
    // bins 0 and n / 2, which should be 0.
    std::vector<double> spectrum(n + 2, 99.0);
    ASSERT_TRUE(fft.Forward(order, x.data(), spectrum.data()));
    EXPECT_EQ(x, input) << "forward must leave its input alone";
    const std::vector<double> expected = DirectDft(x);
    // The tolerance grows with n, from 8e-9 for 8 points to about 1e-6 for 1024, as rounding
    // errors add up in the direct sums.
    for (int i = 0; i < n + 2; ++i)
      EXPECT_NEAR(spectrum[i], expected[i], 1e-9 * n) << "order " << order << " value " << i;

    const std::vector<double> spectrumCopy = spectrum;
    std::vector<double> back(n);
    ASSERT_TRUE(fft.Inverse(order, spectrum.data(), back.data()));
    EXPECT_EQ(spectrum, spectrumCopy) << "inverse must leave its input alone";
    for (int i = 0; i < n; ++i) EXPECT_NEAR(back[i], x[i], 1e-12) << "order " << order << " sample " << i;
  }
}

TEST(RealFft, RefusesOrdersOutsideItsPlans) {
  RealFft fft(8, 9);
  std::vector<double> buffer(2048 + 2);
  EXPECT_FALSE(fft.Forward(7, buffer.data(), buffer.data()));
  EXPECT_FALSE(fft.Inverse(10, buffer.data(), buffer.data()));
  EXPECT_THROW(RealFft(0, 4), std::invalid_argument);
  EXPECT_THROW(RealFft(5, 4), std::invalid_argument);
  EXPECT_THROW(RealFft(4, RealFft::kHighestOrder + 1), std::invalid_argument);
}

}  // namespace
}  // namespace vocilex::fftw

/*
 * Compares each window shape with known values at the ends, the quarter and the middle and with
 * its own mirror image, then checks that a window scales what the buffer already holds.
 */
#include "platform/fftw/windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace vocilex::fftw {
namespace {

struct WindowCase {
  WindowShape shape;
  double atEnds;
  double atQuarter;  // value at n = (N - 1) / 4
};

// N = 9 puts the quarter and the middle exactly on samples 2 and 4.
TEST(Windows, SymmetricShapesMatchTheirFormulas) {
  const WindowCase cases[] = {
      {WindowShape::Hann, 0.0, 0.5},
      {WindowShape::Hamming, 0.08, 0.54},
      {WindowShape::Blackman, 0.0, 0.42 - 0.08},
      {WindowShape::Bartlett, 0.0, 0.5},
  };
  for (const WindowCase& c : cases) {
    // The 123 must vanish, since FillWindow overwrites the buffer before it multiplies.
    std::vector<double> w(9, 123.0);
    FillWindow(c.shape, w.data(), 9);
    SCOPED_TRACE(static_cast<int>(c.shape));
    EXPECT_NEAR(w[0], c.atEnds, 1e-12);
    EXPECT_NEAR(w[8], c.atEnds, 1e-12);
    EXPECT_NEAR(w[2], c.atQuarter, 1e-12);
    EXPECT_NEAR(w[4], 1.0, 1e-12);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(w[i], w[8 - i], 1e-12);
  }
}

TEST(Windows, MultiplyIntoExistingValues) {
  // Five points weigh 0, 0.5, 1, 0.5, 0, so 2.0 becomes 1.0 at sample 1 and stays 2.0 at sample 2.
  std::vector<double> w(5, 2.0);
  MultiplyBartlett(w.data(), 5);
  EXPECT_DOUBLE_EQ(w[1], 1.0);
  EXPECT_DOUBLE_EQ(w[2], 2.0);
}

}  // namespace
}  // namespace vocilex::fftw

// The corner picture's timing: it changes after 225 to about 452 seconds, never sooner and
// not after days.
#include <gtest/gtest.h>

#include <algorithm>

#include "plugins/tarnwickeditor/tarnwick_editor.h"

namespace tarnwick {
namespace {

TEST(TarnwickCorner, WaitsBetween225AndAbout452Seconds) {
  std::uint32_t shortest = UINT32_MAX;
  std::uint32_t longest = 0;
  for (int draw = 0; draw < 200000; ++draw) {
    const std::uint32_t ticks = CornerWaitTicks();
    shortest = std::min(shortest, ticks);
    longest = std::max(longest, ticks);
  }
  EXPECT_GE(shortest, 3600u);             // 225 s at 16 ticks a second
  EXPECT_LE(longest, 3600u + 32767 / 9);  // 452.5 s
  // The whole range is drawn from.
  EXPECT_LT(shortest, 3700u);
  EXPECT_GT(longest, 7100u);
}

}  // namespace
}  // namespace tarnwick

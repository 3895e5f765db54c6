// Twenty minutes of audio through Ferrolune (faster than real time): with an input that repeats
// every hop, "Robotz" must give the same output block at the end as near the start. Phase sums
// that lose precision over a long call would detune and reshape the output long before that.
#include "plugins/support/testing/plugin_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kHop = 256;
constexpr int kBlock = 4096;  // 16 hops
constexpr long kTwentyMinutes = 20L * 60 * 44100;

TEST(FerroluneLongRun, RobotzDoesNotDriftOverTwentyMinutes) {
  vocilex::vsttest::PluginHarness plugin(plugintest::PluginPath("Ferrolune"));
  ASSERT_TRUE(plugin.isLoaded()) << plugin.error();
  plugin.start(44100.0f, kBlock);

  // Three periods of a sine per hop, built once so that every period has the same samples.
  std::vector<std::vector<float>> inputs(1, std::vector<float>(kBlock)), outputs(2, std::vector<float>(kBlock));
  for (int i = 0; i < kBlock; ++i) {
    inputs[0][i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 3.0 * (i % kHop) / kHop));
  }

  std::vector<float> early, late;
  const long blocks = kTwentyMinutes / kBlock + 1;
  for (long b = 0; b < blocks; ++b) {
    plugin.processReplacing(inputs, outputs, kBlock);
    if (b == 100) early = outputs[0];  // about ten seconds in
  }
  late = outputs[0];

  float peak = 0.0f, difference = 0.0f;
  for (int i = 0; i < kBlock; ++i) {
    peak = std::max(peak, std::fabs(early[i]));
    difference = std::max(difference, std::fabs(late[i] - early[i]));
  }
  ASSERT_GT(peak, 0.01f);
  EXPECT_LT(difference, 1e-3f * peak);
}

}  // namespace

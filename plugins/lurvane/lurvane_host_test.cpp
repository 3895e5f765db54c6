// Lurvane loaded by the system's own host, VcxVstEffect, the way the service loads a voice
// effect: load, set the stored values, run 20 ms blocks of 16-bit voice.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "plugins/support/testing/plugin_path.h"
#include "plugins/support/testing/signal_measure.h"
#include "plugins/support/testing/system_host_comparison.h"
#include "plugins/support/testing/system_host_runner.h"

namespace {

using LurvaneInSystemHost = plugintest::InSystemHost;

TEST_F(LurvaneInSystemHost, ShiftsTheVoiceAnOctaveUp) {
  ASSERT_EQ(host.Load(plugintest::PluginPath("Lurvane")), vocilex::VST_OK);
  EXPECT_EQ(host.DisplayName(), "Lurvane");
  host.SetParams({{0.5f, ""}, {0.5f, ""}, {0.0f, ""}, {0.0f, ""}, {0.0f, ""}, {0.75f, ""}});
  const std::vector<float> output = plugintest::ToneThroughSystemHost(host);
  const auto steady = std::span<const float>(output).subspan(44100);
  EXPECT_NEAR(plugintest::PeakFrequency(steady, 800.0, 960.0), 880.0, 2.0);
}

}  // namespace

// Ferrolune loaded by the system's own host, VcxVstEffect, the way the service loads a voice
// effect: load, set the stored values, run 20 ms blocks of 16-bit voice.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "plugins/support/testing/plugin_path.h"
#include "plugins/support/testing/signal_measure.h"
#include "plugins/support/testing/system_host_comparison.h"
#include "plugins/support/testing/system_host_runner.h"

namespace {

using FerroluneInSystemHost = plugintest::InSystemHost;

TEST_F(FerroluneInSystemHost, RobotzBuzzesAtTheHopRate) {
  ASSERT_EQ(host.Load(plugintest::PluginPath("Ferrolune")), vocilex::VST_OK);
  host.SetParams({{0.0f, ""}, {0.0f, ""}, {0.0f, ""}, {0.0f, ""}, {0.0f, ""}});
  const std::vector<float> output = plugintest::ToneThroughSystemHost(host);
  const auto steady = std::span<const float>(output).subspan(44100);
  EXPECT_GT(plugintest::Rms(steady), 0.01);
  EXPECT_GE(plugintest::Autocorrelation(steady, 256), 0.99);
}

}  // namespace

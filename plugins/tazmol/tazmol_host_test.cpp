// Tazmol loaded by the system's own host, VcxVstEffect, the way the service loads a voice
// effect: load, set the stored values, run 20 ms blocks of 16-bit voice.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "plugins/support/testing/plugin_path.h"
#include "plugins/support/testing/signal_measure.h"
#include "plugins/support/testing/system_host_comparison.h"
#include "plugins/support/testing/system_host_runner.h"

namespace {

using TazmolInSystemHost = plugintest::InSystemHost;

TEST_F(TazmolInSystemHost, ShiftsByItsDefaultRatio) {
  ASSERT_EQ(host.Load(plugintest::PluginPath("Tazmol")), vocilex::VST_OK);
  const std::vector<float> output = plugintest::ToneThroughSystemHost(host);  // default pitch 0.25: ratio 1.1875
  const auto steady = std::span<const float>(output).subspan(44100);
  EXPECT_NEAR(plugintest::PeakFrequency(steady, 480.0, 560.0), 522.5, 2.0);
}

}  // namespace

// The three phase-vocoder plug-ins loaded by the system's own host, VcxVstEffect, the way the
// service loads a voice effect: load, set the stored values, run 20 ms blocks of 16-bit voice.
#include "audio/base/string_cache.h"
#include "audio/vst/vcx_vst_effect.h"
#include "plugins/support/testing/plugin_runner.h"
#include "plugins/support/testing/system_host_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using vocilex::VcxVstEffect;
using vocilex::VstParam;

// Two seconds of a 440 Hz tone through the host in engine blocks; the output as floats.
std::vector<float> RunTone(VcxVstEffect& host) {
    std::vector<int16_t> tone(2 * 44100);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 44100.0));
    }
    return plugintest::ProcessThroughSystemHost(host, tone);
}

class SystemHost : public ::testing::Test {
protected:
    SystemHost() { vocilex::LoadResStrings(); }
    VcxVstEffect host;
};

TEST_F(SystemHost, LurvaneShiftsTheVoiceAnOctaveUp) {
    ASSERT_EQ(host.Load(plugintest::PluginPath("Lurvane")), vocilex::VST_OK);
    EXPECT_EQ(host.DisplayName(), "Lurvane");
    host.SetParams({{0.5f, ""}, {0.5f, ""}, {0.0f, ""}, {0.0f, ""}, {0.0f, ""}, {0.75f, ""}});
    const std::vector<float> output = RunTone(host);
    const auto steady = std::span<const float>(output).subspan(44100);
    EXPECT_NEAR(plugintest::PeakFrequency(steady, 800.0, 960.0), 880.0, 2.0);
}

TEST_F(SystemHost, TazmolShiftsByItsDefaultRatio) {
    ASSERT_EQ(host.Load(plugintest::PluginPath("Tazmol")), vocilex::VST_OK);
    const std::vector<float> output = RunTone(host);  // default pitch 0.25: ratio 1.1875
    const auto steady = std::span<const float>(output).subspan(44100);
    EXPECT_NEAR(plugintest::PeakFrequency(steady, 480.0, 560.0), 522.5, 2.0);
}

TEST_F(SystemHost, FerroluneRobotzBuzzesAtTheHopRate) {
    ASSERT_EQ(host.Load(plugintest::PluginPath("Ferrolune")), vocilex::VST_OK);
    host.SetParams({{0.0f, ""}, {0.0f, ""}, {0.0f, ""}, {0.0f, ""}, {0.0f, ""}});
    const std::vector<float> output = RunTone(host);
    const auto steady = std::span<const float>(output).subspan(44100);
    EXPECT_GT(plugintest::Rms(steady), 0.01);
    EXPECT_GE(plugintest::Autocorrelation(steady, 256), 0.99);
}

}  // namespace

// The four plug-ins in the system's own host: loaded by VcxVstEffect, set through
// SetParams and run on a 16-bit block, each must sound exactly as it does when driven
// directly (same settings, the host's sample conversion), within one 16-bit step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/base/string_cache.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_sample_convert.h"
#include "plugins/support/testing/plugin_runner.h"

namespace plugintest {
namespace {

struct Case {
  const char* plugin;
  const char* displayName;  // the effect's name, or the file's when it gives none
  std::vector<float> parameters;
};

class FilterFxInSystemHost : public testing::TestWithParam<Case> {
 protected:
  FilterFxInSystemHost() { vocilex::LoadResStrings(); }
};

std::vector<int16_t> VoiceBlock() {
  const auto tone = Sine(440.0, 0.3, 2048);
  const auto hiss = Noise(2048, 17, 0.1);
  std::vector<int16_t> block(tone.size());
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<int16_t>(std::lround((tone[i] + hiss[i]) * 32767.0));
  return block;
}

TEST_P(FilterFxInSystemHost, LoadsAndProcessesAsWhenDrivenDirectly) {
  const Case& c = GetParam();
  const std::vector<int16_t> voice = VoiceBlock();

  // Directly: the same floats the host will hand over, in the harness's 512-frame blocks.
  std::vector<int16_t> expected(voice.size());
  {
    std::vector<float> in(voice.size());
    vocilex::Int16ToFloat(in.data(), voice.data(), voice.size());
    auto plugin = StartPlugin(PluginPath(c.plugin));
    for (std::size_t i = 0; i < c.parameters.size(); ++i)
      plugin->setParameter(static_cast<VstInt32>(i), c.parameters[i]);
    const auto out = ProcessMonoInBlocks(*plugin, in);
    vocilex::FloatToInt16(expected.data(), out.data(), out.size());
  }  // unloaded: the host below gets a freshly loaded module

  vocilex::VcxVstEffect host;
  ASSERT_EQ(host.Load(PluginPath(c.plugin)), vocilex::VST_OK);
  EXPECT_EQ(host.DisplayName(), c.displayName);
  std::vector<vocilex::VstParam> parameters;
  for (float value : c.parameters) parameters.push_back({value, ""});
  host.SetParams(parameters);
  std::vector<int16_t> block = voice;
  host.Process(block.data(), static_cast<uint32_t>(block.size() * sizeof(int16_t)));

  int differing = 0;
  for (std::size_t i = 0; i < block.size(); ++i) {
    ASSERT_LE(std::abs(block[i] - expected[i]), 1) << "sample " << i;
    differing += block[i] != voice[i];
  }
  EXPECT_GT(differing, static_cast<int>(block.size()) / 2);  // the effect was heard
}

INSTANTIATE_TEST_SUITE_P(
    AllPlugins, FilterFxInSystemHost,
    testing::Values(
        Case{"TarnwickEditor", "TarnwickEditor",
             {0.51f, 0.91f, 0.91f, 0.3f, 0.5f, 0.001f, 0.4f, 0.0f, 0.35f, 0.39f}},
        Case{"DELAY", "DELAY", {0.5f, 0.3f, 0.6f}},
        Case{"Quenbrook_Skelmire_Stereo", "Skelmire",
             {0.5f, 0.4f, 0.5f, 0.793f, 0.3f, 0.99f, 0.5f, 0.9f}},
        Case{"Bravulon", "Bravulon", {0.67f, 0.5f, 0.3f, 0.0f, 1.0f, 0.0f}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.plugin); });

}  // namespace
}  // namespace plugintest

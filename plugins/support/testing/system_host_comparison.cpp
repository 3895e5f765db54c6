/*
 * Plays the same 16-bit voice through a plug-in twice, once driven by the harness and once loaded
 * by VcxVstEffect, and compares the results sample by sample. The direct run goes first, in its
 * own scope, and leaves a 16-bit reference; the host run then rewrites a copy of the voice in
 * place. Both runs take their settings from one parameter list by position.
 */
#include "plugins/support/testing/system_host_comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audio/base/string_cache.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_sample_convert.h"
#include "plugins/support/testing/plugin_runner.h"

namespace plugintest {

namespace {

std::vector<int16_t> VoiceBlock() {
  const auto tone = Sine(440.0, 0.3, 2048);
  const auto hiss = Noise(2048, 17, 0.1);
  std::vector<int16_t> block(tone.size());
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<int16_t>(std::lround((tone[i] + hiss[i]) * 32767.0));
  return block;
}

}  // namespace

InSystemHost::InSystemHost() { vocilex::LoadResStrings(); }

void ExpectSoundsAsWhenDrivenDirectly(const char* plugin, const char* displayName,
                                      const std::vector<float>& parameters) {
  vocilex::LoadResStrings();
  const std::vector<int16_t> voice = VoiceBlock();

  // Directly: the same floats the host will hand over, in the harness's 512-frame blocks.
  std::vector<int16_t> expected(voice.size());
  {
    std::vector<float> in(voice.size());
    vocilex::Int16ToFloat(in.data(), voice.data(), voice.size());
    auto direct = StartPlugin(PluginPath(plugin));
    // The position in the list is the parameter index, so a short list leaves the later parameters
    // untouched.
    for (std::size_t i = 0; i < parameters.size(); ++i) direct->setParameter(static_cast<VstInt32>(i), parameters[i]);
    const auto out = ProcessMonoInBlocks(*direct, in);
    vocilex::FloatToInt16(expected.data(), out.data(), out.size());
  }  // unloaded: the host below gets a freshly loaded module

  vocilex::VcxVstEffect host;
  ASSERT_EQ(host.Load(PluginPath(plugin)), vocilex::VST_OK);
  EXPECT_EQ(host.DisplayName(), displayName);
  std::vector<vocilex::VstParam> stored;
  for (float value : parameters) stored.push_back({value, ""});
  host.SetParams(stored);
  std::vector<int16_t> block = voice;
  // The length is in bytes: 2048 samples make 4096.
  host.Process(block.data(), static_cast<uint32_t>(block.size() * sizeof(int16_t)));

  int differing = 0;
  for (std::size_t i = 0; i < block.size(); ++i) {
    // The operands are promoted to int, so the difference of two extreme samples cannot overflow.
    ASSERT_LE(std::abs(block[i] - expected[i]), 1) << "sample " << i;
    differing += block[i] != voice[i];
  }
  // With 2048 samples, at least 1025 must have changed.
  EXPECT_GT(differing, static_cast<int>(block.size()) / 2);  // the effect was heard
}

}  // namespace plugintest

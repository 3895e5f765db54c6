// Drives the built Brindleflux plug-in through the test harness: block processing of whole
// signals, parameter set-ups and access to the effect's own operations. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/vst/harness/plugin_harness.h"
#include "plugins/brindleflux/brindleflux_effect.h"
#include "plugins/brindleflux/brindleflux_program.h"

namespace brindleflux::test {

inline const std::string kPluginPath = VOCILEX_STAGE_DIR "/Effects/Brindleflux.so";

struct Stereo {
  std::vector<float> left, right;
};

// Runs left and right (right may be empty: silence) through the plug-in in blocks.
inline Stereo Play(vocilex::vsttest::PluginHarness& plugin, const std::vector<float>& left,
                  const std::vector<float>& right = {}, int block = 512) {
  Stereo out;
  for (size_t start = 0; start < left.size(); start += block) {
    const int frames = static_cast<int>(std::min<size_t>(block, left.size() - start));
    std::vector<std::vector<float>> in(2, std::vector<float>(frames, 0.0f));
    std::copy_n(left.begin() + start, frames, in[0].begin());
    if (!right.empty()) std::copy_n(right.begin() + start, frames, in[1].begin());
    std::vector<std::vector<float>> outputs(2, std::vector<float>(frames, 0.0f));
    plugin.processReplacing(in, outputs, frames);
    out.left.insert(out.left.end(), outputs[0].begin(), outputs[0].end());
    out.right.insert(out.right.end(), outputs[1].begin(), outputs[1].end());
  }
  return out;
}

inline void Set(vocilex::vsttest::PluginHarness& plugin,
                std::initializer_list<std::pair<Param, float>> values) {
  for (const auto& [index, value] : values) plugin.setParameter(index, value);
}

// The effect object behind the plug-in's record, for its own (virtual) operations.
inline BrindlefluxEffect& Effect(vocilex::vsttest::PluginHarness& plugin) {
  return *static_cast<BrindlefluxEffect*>(static_cast<AudioEffect*>(plugin.effect()->object));
}

inline BrindlefluxBank Bank(vocilex::vsttest::PluginHarness& plugin) {
  void* data = nullptr;
  const auto size = plugin.dispatch(effGetChunk, 0, 0, &data);
  BrindlefluxBank bank{};
  EXPECT_EQ(size, static_cast<VstIntPtr>(sizeof bank));
  if (data != nullptr && size == static_cast<VstIntPtr>(sizeof bank)) std::memcpy(&bank, data, sizeof bank);
  return bank;
}

inline BrindlefluxProgram CurrentProgram(vocilex::vsttest::PluginHarness& plugin) {
  void* data = nullptr;
  const auto size = plugin.dispatch(effGetChunk, 1, 0, &data);
  BrindlefluxProgram program{};
  EXPECT_EQ(size, static_cast<VstIntPtr>(sizeof program));
  if (data != nullptr && size == static_cast<VstIntPtr>(sizeof program)) {
    std::memcpy(&program, data, sizeof program);
  }
  return program;
}

// Loads a program chunk; isPreset 1 for a program, 0 for a bank.
inline VstIntPtr SetChunk(vocilex::vsttest::PluginHarness& plugin, const void* data, size_t size,
                          bool isPreset) {
  return plugin.dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(size),
                         const_cast<void*>(data));
}

// Makes the current program play the wave file at path (through a program chunk).
inline VstIntPtr LoadWaveThroughChunk(vocilex::vsttest::PluginHarness& plugin,
                                      const std::string& path) {
  BrindlefluxProgram program = CurrentProgram(plugin);
  std::memset(program.path, 0, sizeof program.path);
  std::strncpy(program.path, path.c_str(), sizeof program.path - 1);
  return SetChunk(plugin, &program, sizeof program, true);
}

}  // namespace brindleflux::test

// Drives the built Brindleflux plug-in through the test harness: parameter set-ups, chunks and
// access to the effect's own operations. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "plugins/brindleflux/brindleflux_effect.h"
#include "plugins/brindleflux/brindleflux_program.h"
#include "plugins/support/testing/plugin_runner.h"

namespace brindleflux::test {

inline const std::string kPluginPath = plugintest::PluginPath("Brindleflux");

inline void Set(vocilex::vsttest::PluginHarness& plugin, std::initializer_list<std::pair<Param, float>> values) {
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
inline VstIntPtr SetChunk(vocilex::vsttest::PluginHarness& plugin, const void* data, size_t size, bool isPreset) {
  return plugin.dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(size), const_cast<void*>(data));
}

// Makes the current program play the wave file at path (through a program chunk).
inline VstIntPtr LoadWaveThroughChunk(vocilex::vsttest::PluginHarness& plugin, const std::string& path) {
  BrindlefluxProgram program = CurrentProgram(plugin);
  std::memset(program.path, 0, sizeof program.path);
  std::strncpy(program.path, path.c_str(), sizeof program.path - 1);
  return SetChunk(plugin, &program, sizeof program, true);
}

}  // namespace brindleflux::test

// Pellix.so in the system's own host, as the service runs a voice effect: loaded, given its
// stored parameter values and fed 16-bit mono voice blocks without any time information.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/base/string_cache.h"
#include "audio/vst/vcx_vst_effect.h"
#include "plugins/support/testing/plugin_path.h"

namespace pellix {
namespace {

using vocilex::VcxVstEffect;
using vocilex::VstParam;

TEST(PellixInTheSystemHost, LoadsTakesStoredValuesAndProcessesVoiceBlocks) {
  vocilex::LoadResStrings();
  VcxVstEffect host;
  ASSERT_EQ(host.Load(plugintest::PluginPath("Pellix")), vocilex::VST_OK);
  EXPECT_EQ(host.GetEffectName(), "Ostrawick Pellix");

  auto voiceBlock = [] {
    std::vector<int16_t> block(882);
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * 441.0 * i / 44100.0));
    return block;
  };
  // Program 0 as loaded: the voice comes out changed, not silenced.
  std::vector<int16_t> block = voiceBlock();
  const std::vector<int16_t> input = block;
  for (int round = 0; round < 4; ++round) {
    block = input;
    host.Process(block.data(), static_cast<uint32_t>(block.size() * 2));
  }
  int changed = 0, loud = 0;
  for (std::size_t i = 0; i < block.size(); ++i) {
    changed += block[i] != input[i];
    loud += std::abs(block[i]) > 100;
  }
  EXPECT_GT(changed, 800);
  EXPECT_GT(loud, 100);

  // Stored values of a voice effect with every unit level at 0: exact silence.
  std::vector<VstParam> params(71);
  AEffect* effect = host.Effect();
  for (int index = 0; index < 71; ++index) params[index].value = effect->getParameter(effect, index);
  for (int index = 52; index <= 55; ++index) params[index].value = 0.0f;
  host.SetParams(params);
  block = input;
  host.Process(block.data(), static_cast<uint32_t>(block.size() * 2));
  for (int16_t sample : block) ASSERT_EQ(sample, 0);
}

// The effect editor stores what getParameter reads: an FX type is its type number and the cycle
// its table index, both above 1 from type and cycle 2 on. Every later load must hand them back
// as they stand, without a message about replaced values.
TEST(PellixInTheSystemHost, StoredFxTypesAndCycleReachThePluginAsTheyStand) {
  vocilex::LoadResStrings();
  VcxVstEffect host;
  ASSERT_EQ(host.Load(plugintest::PluginPath("Pellix")), vocilex::VST_OK);
  AEffect* effect = host.Effect();
  std::vector<VstParam> params(71);
  for (int index = 0; index < 71; ++index) params[index].value = effect->getParameter(effect, index);
  const float loadedCycle = params[70].value;

  // "FX 1" to "FX 4" (66 to 69), then "cycle" (70).
  const float rows[][5] = {
      {1.0f, 1.0f, 1.0f, 2.0f, 7.0f},     // three band filters and a high-pass, 8 bars
      {0.0f, 2.0f, 15.0f, 16.0f, 17.0f},  // the ends of both ranges
  };
  for (const auto& row : rows) {
    for (int i = 0; i < 5; ++i) params[66 + i].value = row[i];
    EXPECT_EQ(host.SetParams(params), 0u);
    for (int index = 0; index < 71; ++index)
      EXPECT_EQ(effect->getParameter(effect, index), params[index].value) << "parameter " << index;
  }
  // A cycle that is no number becomes the one Pellix loaded with (4 bars), not a neighbour of 0..1.
  params[70].value = std::nanf("");
  EXPECT_EQ(host.SetParams(params), 1u);
  EXPECT_EQ(effect->getParameter(effect, 70), loadedCycle);
  EXPECT_EQ(loadedCycle, 3.0f);
}

}  // namespace
}  // namespace pellix

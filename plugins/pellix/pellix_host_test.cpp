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

}  // namespace
}  // namespace pellix

// Every plug-in of the filter, delay and modulation family under abuse: 10 s of full-scale
// noise on both inputs, a new random parameter set (values outside 0..1, infinities and
// NaN among them), a random program change (numbers outside the bank among them) and a
// random MIDI note with every block. Every output sample must stay finite and bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plugins/support/testing/plugin_runner.h"

namespace plugintest {
namespace {

constexpr int kBlockFrames = 512;
constexpr int kBlocks = 441000 / kBlockFrames;  // 10 s at 44100 Hz

float AbusiveValue(std::mt19937& random) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  switch (std::uniform_int_distribution<int>(0, 9)(random)) {
    case 0: return -4.0f * unit(random);
    case 1: return 1.0f + 4.0f * unit(random);
    case 2: return std::numeric_limits<float>::quiet_NaN();
    case 3:
      return unit(random) < 0.5f ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    case 4: return unit(random) < 0.5f ? 0.0f : 1.0f;
    default: return unit(random);
  }
}

struct Case {
  const char* plugin;
  double bound;  // largest output magnitude the effect's gain structure allows
};

class FilterFxRobustness : public testing::TestWithParam<Case> {};

TEST_P(FilterFxRobustness, NoiseAndRandomSettingsKeepTheOutputFiniteAndBounded) {
  auto plugin = StartPlugin(PluginPath(GetParam().plugin));
  AEffect* effect = plugin->effect();
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  std::uniform_int_distribution<int> program(-2, effect->numPrograms + 2);
  std::uniform_int_distribution<int> note(0, 127);
  std::vector<std::vector<float>> inputs(2, std::vector<float>(kBlockFrames));
  std::vector<std::vector<float>> outputs;
  double largest = 0.0;
  for (int block = 0; block < kBlocks; ++block) {
    plugin->dispatch(effSetProgram, 0, program(random));
    for (VstInt32 i = 0; i < effect->numParams; ++i) plugin->setParameter(i, AbusiveValue(random));
    plugin->sendMidi({PluginHarness::midi(block % 3 == 2 ? 0x80 : 0x90, note(random), 100)});
    for (auto& channel : inputs)
      for (float& sample : channel) sample = noise(random);
    outputs.assign(2, std::vector<float>(kBlockFrames, 0.0f));
    if (block % 4 == 3)
      plugin->process(inputs, outputs, kBlockFrames);
    else
      plugin->processReplacing(inputs, outputs, kBlockFrames);
    for (const auto& channel : outputs) {
      ASSERT_TRUE(AllFinite(channel)) << "block " << block;
      largest = std::max(largest, PeakMagnitude(channel));
    }
  }
  RecordProperty("largest", std::to_string(largest));
  EXPECT_LE(largest, GetParam().bound);
}

// TarnwickEditor limits its outputs to 32766 / 65536; DELAY's carrier is at most 1/2 and
// its accumulating form passes the input; Skelmire's filter and comb resonate to a few
// times the input; Bravulon's filters reach a gain of Q (at most 20.5) on a tone, more
// on noise peaks while the settings jump every block.
INSTANTIATE_TEST_SUITE_P(AllPlugins, FilterFxRobustness,
                         testing::Values(Case{"TarnwickEditor", 32766.0 / 65536.0}, Case{"DELAY", 1.0},
                                         Case{"Quenbrook_Skelmire_Stereo", 20.0}, Case{"Bravulon", 200.0}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.plugin); });

}  // namespace
}  // namespace plugintest

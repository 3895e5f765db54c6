// Every parameter of every shipped plug-in, given a stored value outside its own range, in the
// system's own host as the service loads a voice effect: the voice must come out exactly as at
// the nearest end of the range, and never as NaN or infinity. Damaged or hand-edited
// voiceeffects.ini files hand such values over (the host bounds them to +-65536 only).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/base/string_cache.h"
#include "audio/vst/vcx_vst_effect.h"
#include "plugins/support/testing/plugin_path.h"
#include "plugins/support/testing/signal_measure.h"

namespace plugintest {
namespace {

using vocilex::VcxVstEffect;
using vocilex::VstParam;

constexpr std::size_t kBlockFrames = 882;  // the engine's 20 ms at 44100 Hz
constexpr std::size_t kBlocks = 25;

// A parameter whose own range is wider than 0..1 (a type number, a table index).
struct WideRange {
  int index;
  float high;
};

struct Case {
  const char* plugin;
  std::vector<WideRange> wide;  // every other parameter runs from 0 to 1
};

// A voiced vowel at speech level: 20 harmonics of 140 Hz falling off as 1/k, in syllables of
// 4 Hz, about -20 dBFS.
const std::vector<float>& Voice() {
  static const std::vector<float> voice = [] {
    std::vector<float> samples(kBlocks * kBlockFrames);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      double vowel = 0.0;
      for (int k = 1; k <= 20; ++k) vowel += std::sin(2.0 * M_PI * 140.0 * k * t) / k;
      samples[i] = static_cast<float>(0.08 * vowel * (0.6 + 0.4 * std::sin(2.0 * M_PI * 4.0 * t)));
    }
    return samples;
  }();
  return voice;
}

// A fresh plug-in with its loaded values but parameter `index` at `value`, set as the service
// sets stored values; the voice through it.
std::vector<float> VoiceWith(const std::string& plugin, int index, float value) {
  std::srand(1);  // plug-ins that draw random values use the C library's generator
  VcxVstEffect host;
  EXPECT_EQ(host.Load(PluginPath(plugin)), vocilex::VST_OK) << plugin;
  if (!host.IsLoaded()) return {};
  std::vector<VstParam> params(host.GetNumParams());
  for (std::size_t i = 0; i < params.size(); ++i) params[i].value = host.GetParameter(static_cast<int>(i));
  params[index].value = value;
  host.SetParams(params);
  std::vector<float> heard(Voice().size());
  for (std::size_t start = 0; start < heard.size(); start += kBlockFrames)
    EXPECT_TRUE(host.ProcessFloat(Voice().data() + start, heard.data() + start, kBlockFrames));
  return heard;
}

class ParameterRange : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { vocilex::LoadResStrings(); }
};

TEST_P(ParameterRange, AValueOutsideAParametersRangeActsAsItsNearestEnd) {
  const Case& c = GetParam();
  int count = 0;
  {
    VcxVstEffect host;
    ASSERT_EQ(host.Load(PluginPath(c.plugin)), vocilex::VST_OK);
    count = host.GetNumParams();
  }
  ASSERT_GT(count, 0);
  int changing = 0;  // parameters whose two ends sound different: the table measures something
  for (int index = 0; index < count; ++index) {
    float high = 1.0f;
    for (const WideRange& wide : c.wide)
      if (wide.index == index) high = wide.high;
    struct End {
      float at;
      std::vector<float> beyond;
    };
    const End ends[] = {{0.0f, {-5.0f, -0.5f, -65536.0f}}, {high, {high + 1.0f, high * 3.0f, 65536.0f}}};
    std::vector<float> atLow;
    for (const End& end : ends) {
      const std::vector<float> expected = VoiceWith(c.plugin, index, end.at);
      if (end.at == 0.0f)
        atLow = expected;
      else
        changing += expected != atLow;
      ASSERT_TRUE(AllFinite(expected)) << "parameter " << index << " at " << end.at;
      for (float value : end.beyond) {
        const std::vector<float> heard = VoiceWith(c.plugin, index, value);
        ASSERT_TRUE(AllFinite(heard)) << "parameter " << index << " at " << value;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < heard.size(); ++i) differing += heard[i] != expected[i];
        EXPECT_EQ(differing, 0u) << "parameter " << index << " at " << value << " sounds unlike at " << end.at
                                 << " (peak " << PeakMagnitude(heard) << " against " << PeakMagnitude(expected)
                                 << ")";
      }
    }
  }
  EXPECT_GT(changing, 0);
  RecordProperty("changing", std::to_string(changing) + " of " + std::to_string(count));
}

// Pellix stores its four FX types (66 to 69) as type numbers up to 16 and its cycle (70) as an
// index into its 18 cycle lengths.
INSTANTIATE_TEST_SUITE_P(AllPlugins, ParameterRange,
                         testing::Values(Case{"Lurvane", {}}, Case{"Tazmol", {}}, Case{"Ferrolune", {}},
                                         Case{"TarnwickEditor", {}}, Case{"DELAY", {}},
                                         Case{"Quenbrook_Skelmire_Stereo", {}}, Case{"Bravulon", {}},
                                         Case{"Brindleflux", {}},
                                         Case{"Pellix", {{66, 16.0f}, {67, 16.0f}, {68, 16.0f}, {69, 16.0f}, {70, 17.0f}}}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.plugin); });

}  // namespace
}  // namespace plugintest

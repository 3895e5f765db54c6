// The plug-in in the system's own VST host, the way the service runs it: 44100 Hz, the voice
// as 16-bit mono blocks in input 0, output 0 heard, no MIDI and no transport.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/base/string_cache.h"
#include "audio/vst/vcx_vst_effect.h"
#include "plugins/brindleflux/brindleflux_program.h"
#include "plugins/support/testing/plugin_path.h"
#include "plugins/support/testing/signal_measure.h"
#include "plugins/support/testing/system_host_runner.h"

namespace brindleflux {
namespace {

constexpr double kRate = 44100;
constexpr uint32_t kBlock = 882;  // 20 ms

TEST(BrindlefluxInSystemHost, RingModulatesTheVoice) {
  vocilex::LoadResStrings();
  vocilex::VcxVstEffect host;
  ASSERT_EQ(host.Load(plugintest::PluginPath("Brindleflux")), vocilex::VST_OK);
  EXPECT_EQ(host.GetEffectName(), "brindleflux");

  const std::vector<float> voice = plugintest::Sine(300, 0.5, kBlock * 50);
  std::vector<int16_t> pcm(voice.size());
  for (size_t i = 0; i < voice.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(voice[i] * 32767));
  const std::vector<float> heard = plugintest::ProcessThroughSystemHost(host, pcm, kBlock);
  EXPECT_NEAR(plugintest::ToneAmplitude(heard, 700, kRate), 0.25, 0.05);
  EXPECT_NEAR(plugintest::ToneAmplitude(heard, 1300, kRate), 0.25, 0.05);
  EXPECT_LT(plugintest::ToneAmplitude(heard, 300, kRate), 0.01);

  // Stored values as the service sets them: "Mix" 0 and the filter off pass the voice.
  std::vector<vocilex::VstParam> params(kNumParams);
  for (int i = 0; i < kNumParams; ++i) params[i].value = kFactoryValues[0][i];
  params[kMix].value = 0;
  params[kNice].value = 0;
  host.SetParams(params);
  std::vector<int16_t> block(kBlock, 1000);
  host.Process(block.data(), kBlock * 2);
  EXPECT_EQ(block[kBlock - 1], 1000);
}

}  // namespace
}  // namespace brindleflux

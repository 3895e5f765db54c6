// The wave-file source: loading through a program or the editor's reload request, playing as
// the listened source, the modulator or the carrier.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/brindleflux/test_support/effect_fixture.h"
#include "plugins/brindleflux/test_support/wave_fixture.h"
#include "plugins/support/testing/plugin_fixture.h"
#include "plugins/support/testing/signal_measure.h"

namespace brindleflux {
namespace {

using plugintest::ProcessStereoInBlocks;
using plugintest::ToneAmplitude;
using test::Effect;
using test::Set;
using vocilex::vsttest::PluginHarness;

constexpr double kRate = 44100;

std::vector<float> Silence(size_t n) { return std::vector<float>(n, 0.0f); }

// Quiet from sample `from` on (the output filter's guard against denormals leaves ~1e-23).
bool QuietFrom(const std::vector<float>& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i) {
    if (std::fabs(s[i]) > 1e-9f) return false;
  }
  return true;
}

class BrindlefluxWave : public plugintest::StartedPluginTest {
 protected:
  BrindlefluxWave() : StartedPluginTest(test::kPluginPath) {}

  void SetUp() override {
    StartedPluginTest::SetUp();
    if (HasFatalFailure()) return;
    sine441_ = test::WriteSineWave(folder_.path() / "sine441.wav", 441);
    sine882_ = test::WriteSineWave(folder_.path() / "sine882.wav", 882);
  }

  // The editor's way: store the path, then ask for the reload (index 32).
  void Reload(const std::string& path) {
    ASSERT_TRUE(Effect(plugin).SetWaveFileName(path.c_str()));
    Effect(plugin).setParameterAutomated(kWaveReloadRequest, 0);
  }

  plugintest::TempFolder folder_;
  std::string sine441_, sine882_;
};

TEST_F(BrindlefluxWave, ListenPlaysTheFileSampleForSample) {
  ASSERT_EQ(test::LoadWaveThroughChunk(plugin, sine441_), 1);
  Set(plugin, {{kWaveListen, 1}, {kWaveInterpolate, 0}, {kNice, 0}});
  const plugintest::StereoOutput out = ProcessStereoInBlocks(plugin, Silence(2000));
  const std::vector<std::int16_t> pcm = test::SinePcm(441, 44100, 2000, 0.8);
  for (int i = 0; i + 5 < 2000; ++i) {
    ASSERT_FLOAT_EQ(out.left[i + 5], pcm[i] / 32767.0f) << i;
    ASSERT_EQ(out.right[i + 5], out.left[i + 5]) << i;
  }
}

TEST_F(BrindlefluxWave, SpeedDirectionAndInterpolation) {
  ASSERT_EQ(test::LoadWaveThroughChunk(plugin, sine441_), 1);
  const struct {
    float speed, reverse, interpolate;
    double hertz;
  } cases[] = {{0.5f, 0, 1, 441}, {1, 0, 1, 1764}, {0, 1, 1, 110.25}, {0.25f, 1, 0, 275.6}};
  for (const auto& c : cases) {
    Set(plugin, {{kWaveListen, 1},
                 {kNice, 0},
                 {kWaveSpeed, c.speed},
                 {kWaveReverse, c.reverse},
                 {kWaveInterpolate, c.interpolate}});
    const std::vector<float> out = ProcessStereoInBlocks(plugin, Silence(44100)).left;
    EXPECT_NEAR(plugintest::DominantFrequency(out, c.hertz * 0.8, c.hertz * 1.2, 0.5, kRate), c.hertz, 2) << c.speed;
    EXPECT_NEAR(ToneAmplitude(out, c.hertz, kRate), 0.8, 0.08) << c.speed;
  }
}

// Without looping the file waits at its start until the trigger, plays once and stops again.
TEST_F(BrindlefluxWave, OneShotPlaysOncePerTrigger) {
  const std::string ramp = (folder_.path() / "ramp.wav").string();
  std::vector<std::int16_t> pcm(1000);
  for (int i = 0; i < 1000; ++i) pcm[i] = static_cast<std::int16_t>(30 * i);
  test::WriteWave(ramp, {}, test::Pcm16(pcm));
  ASSERT_EQ(test::LoadWaveThroughChunk(plugin, ramp), 1);
  Set(plugin, {{kWaveListen, 1}, {kNice, 0}, {kWaveLoop, 0}, {kWaveInterpolate, 0}});
  std::vector<float> out = ProcessStereoInBlocks(plugin, Silence(1500)).left;
  for (float s : out) ASSERT_EQ(s, 0.0f);

  plugin.setParameter(kTrigger, 1);
  out = ProcessStereoInBlocks(plugin, Silence(3000)).left;
  EXPECT_EQ(plugin.getParameter(kTrigger), 0.0f);
  for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[i + 5], pcm[i] / 32767.0f) << i;
  for (int i = 1005; i < 3000; ++i) ASSERT_EQ(out[i], 0.0f) << i;  // back at entry 0
}

TEST_F(BrindlefluxWave, FilePlaysAsModulatorAndAsCarrier) {
  ASSERT_EQ(test::LoadWaveThroughChunk(plugin, sine441_), 1);
  // Modulator: ring modulation of a 3000 Hz input.
  Set(plugin, {{kModType, 0.5f}, {kModSource, 0}, {kCarSource, 1}, {kNice, 0}, {kMix, 1}, {kWaveEnvelope, 0}});
  std::vector<float> out = ProcessStereoInBlocks(plugin, plugintest::Sine(3000, 1.0, 44100)).left;
  EXPECT_NEAR(ToneAmplitude(out, 3000 - 441, kRate), 0.4, 0.04);
  EXPECT_NEAR(ToneAmplitude(out, 3000 + 441, kRate), 0.4, 0.04);
  EXPECT_LT(ToneAmplitude(out, 3000, kRate), 0.01);

  // Carrier: ring modulated by the 1000 Hz oscillator.
  Set(plugin, {{kModSource, 0.5f}, {kCarSource, 0}, {kOscFreq, 0.5f}, {kOscTempoSync, 0}});
  out = ProcessStereoInBlocks(plugin, Silence(44100)).left;
  EXPECT_NEAR(ToneAmplitude(out, 1000 - 441, kRate), 0.4, 0.04);
  EXPECT_NEAR(ToneAmplitude(out, 1000 + 441, kRate), 0.4, 0.04);
}

TEST_F(BrindlefluxWave, ReloadRequestSwitchesFilesAndFallsSilentOnBadOnes) {
  Set(plugin, {{kWaveListen, 1}, {kNice, 0}});
  Reload(sine441_);
  std::vector<float> out = ProcessStereoInBlocks(plugin, Silence(44100)).left;
  EXPECT_NEAR(ToneAmplitude(out, 441, kRate), 0.8, 0.02);
  Reload(sine882_);
  out = ProcessStereoInBlocks(plugin, Silence(44100)).left;
  EXPECT_NEAR(ToneAmplitude(out, 882, kRate), 0.8, 0.02);
  EXPECT_TRUE(plugin.automations.empty());  // the request is not a host parameter

  test::WaveHeader broken;
  broken.block_align = 0;
  const std::string bad = (folder_.path() / "bad.wav").string();
  test::WriteWave(bad, broken, test::Pcm16({100, 200, 300}));
  for (const std::string& path : {bad, (folder_.path() / "missing.wav").string(), folder_.path().string()}) {
    Reload(sine441_);
    Reload(path);
    out = ProcessStereoInBlocks(plugin, Silence(4096)).left;
    EXPECT_TRUE(QuietFrom(out, 5)) << path;  // after what the output delay still held
  }
  // Without an editor the program keeps the path it was given.
  EXPECT_STREQ(Effect(plugin).GetWaveFileName(), folder_.path().c_str());
}

// A chunk whose path fills all 64 bytes of its field has no end; its first 63 characters name
// a real file here, which must not be played in its place.
TEST_F(BrindlefluxWave, ChunkPathWithoutEndIsNotCutToAnotherFile) {
  const std::string folder = folder_.path().string() + "/";
  ASSERT_LT(folder.size(), 60u);
  const std::string cut = folder + std::string(63 - folder.size() - 4, 'w') + ".wav";
  ASSERT_EQ(cut.size(), 63u);
  test::WriteSineWave(cut, 441);

  BrindlefluxProgram program = test::CurrentProgram(plugin);
  program.values[kWaveListen] = 1;
  program.values[kNice] = 0;
  std::memcpy(program.path, (cut + "x").data(), sizeof program.path);
  ASSERT_EQ(test::SetChunk(plugin, &program, sizeof program, true), 1);
  EXPECT_STREQ(Effect(plugin).GetWaveFileName(), " ");
  EXPECT_TRUE(QuietFrom(ProcessStereoInBlocks(plugin, Silence(4096)).left, 0));

  // The same path with its end loads.
  std::strcpy(program.path, cut.c_str());
  ASSERT_EQ(test::SetChunk(plugin, &program, sizeof program, true), 1);
  EXPECT_NEAR(ToneAmplitude(ProcessStereoInBlocks(plugin, Silence(44100)).left, 441, kRate), 0.8, 0.02);
}

TEST_F(BrindlefluxWave, ProgramsReloadTheirOwnFiles) {
  ASSERT_EQ(test::LoadWaveThroughChunk(plugin, sine441_), 1);
  plugin.setParameter(kWaveListen, 1);
  plugin.dispatch(effSetProgram, 0, 1);  // a factory program: no file
  plugin.setParameter(kWaveListen, 1);
  EXPECT_TRUE(QuietFrom(ProcessStereoInBlocks(plugin, Silence(2048)).left, 0));
  plugin.dispatch(effSetProgram, 0, 0);  // back: its file is read again
  const std::vector<float> out = ProcessStereoInBlocks(plugin, Silence(44100)).left;
  EXPECT_NEAR(ToneAmplitude(out, 441, kRate), 0.8, 0.05);
}

}  // namespace
}  // namespace brindleflux

// The plug-in's sound on test signals, measured at its outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/brindleflux/test_support/effect_fixture.h"
#include "plugins/support/testing/plugin_fixture.h"
#include "plugins/support/testing/signal_measure.h"

namespace brindleflux {
namespace {

using plugintest::ProcessStereoInBlocks;
using plugintest::Sine;
using plugintest::ToneAmplitude;
using test::Set;
using vocilex::vsttest::PluginHarness;

constexpr double kRate = 44100;

std::vector<float> Tail(const std::vector<float>& s, size_t skip) {
  return std::vector<float>(s.begin() + static_cast<long>(skip), s.end());
}

std::vector<float> Impulse(size_t count) {
  std::vector<float> x(count, 0.0f);
  x[0] = 1;
  return x;
}

class BrindlefluxSound : public plugintest::StartedPluginTest {
 protected:
  BrindlefluxSound() : StartedPluginTest(test::kPluginPath) {}
};

// Program 0 ring-modulates the voice with a 1000 Hz sine; the right ring holds the silent
// second input, so only the left output carries sound.
TEST_F(BrindlefluxSound, FactoryRingModulatorMakesSumAndDifference) {
  const plugintest::StereoOutput out = ProcessStereoInBlocks(plugin, plugintest::Sine(300, 1.0, 44100));
  const std::vector<float> left = Tail(out.left, 100);
  EXPECT_NEAR(ToneAmplitude(left, 700, kRate), 0.5, 0.1);
  EXPECT_NEAR(ToneAmplitude(left, 1300, kRate), 0.5, 0.1);
  EXPECT_LT(ToneAmplitude(left, 300, kRate), 0.01);
  EXPECT_LT(ToneAmplitude(left, 1000, kRate), 0.01);
  EXPECT_LT(plugintest::Rms(out.right), 1e-6);
  // The product starts at once: the oscillator is at phase 0 and the ring is aligned.
  EXPECT_NEAR(out.left[0], 0.0f, 1e-12);
}

TEST_F(BrindlefluxSound, DryPathRunsThroughTheOutputFilter) {
  Set(plugin, {{kMix, 0}, {kNice, 0}});
  plugintest::StereoOutput out = ProcessStereoInBlocks(plugin, Impulse(64), Impulse(64));
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(out.left[i], i == 5 ? 1.0f : 0.0f) << i;
    ASSERT_EQ(out.right[i], i == 5 ? 1.0f : 0.0f) << i;
  }
  Set(plugin, {{kNice, 1}});
  ProcessStereoInBlocks(plugin, std::vector<float>(4096, 0.0f));  // let the filter settle from the last run
  out = ProcessStereoInBlocks(plugin, Impulse(64));
  EXPECT_NEAR(out.left[0], 0.00177, 5e-5);
  EXPECT_NEAR(out.left[8], 1.01814, 5e-5);
}

// Both entry points write the outputs rather than add to them; an empty block does nothing.
TEST_F(BrindlefluxSound, BothEntryPointsOverwriteTheOutputs) {
  Set(plugin, {{kMix, 0}, {kNice, 0}});
  std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.25f));
  std::vector<std::vector<float>> out(2, std::vector<float>(64, 5.0f));
  plugin.process(in, out, 64);
  EXPECT_EQ(out[0][4], 0.0f);
  EXPECT_EQ(out[0][5], 0.25f);
  float left[4] = {5, 5, 5, 5}, right[4] = {5, 5, 5, 5};
  float* channels[2] = {left, right};
  AEffect* e = plugin.effect();
  for (VstInt32 frames : {0, -4}) {
    e->processReplacing(e, channels, channels, frames);
    e->process(e, channels, channels, frames);
  }
  EXPECT_EQ(left[0], 5.0f);
  EXPECT_EQ(right[3], 5.0f);
}

// The oscillator alone, for each shape, at 441 Hz ("osc Freq" 0.2205).
TEST_F(BrindlefluxSound, OscillatorListenPlaysEachShapeAtItsFrequency) {
  const struct {
    float type, nice_saw, nice_square;
    double level;
  } shapes[] = {{0, 0, 0, 1.0},
                {0.3f, 0, 0, 2 / M_PI},
                {0.3f, 1, 0, 1.5 / 3.690813},
                {0.6f, 0, 0, 4 / M_PI},
                {0.6f, 0, 1, 1.5 / 2.527319}};
  for (const auto& s : shapes) {
    Set(plugin, {{kOscListen, 1},
                 {kNice, 0},
                 {kOscTempoSync, 0},
                 {kOscFreq, 0.2205f},
                 {kOscType, s.type},
                 {kOscNiceSaw, s.nice_saw},
                 {kOscNiceSquare, s.nice_square}});
    const std::vector<float> out = ProcessStereoInBlocks(plugin, std::vector<float>(44100, 0.0f)).left;
    const double found = plugintest::DominantFrequency(out, 300, 600, 0.5, kRate);
    EXPECT_NEAR(found, 441, 6) << s.type;
    EXPECT_NEAR(ToneAmplitude(out, found, kRate), s.level, 0.05) << s.type;
  }
}

// Tempo sync: "1/8" runs at 8 cycles per beat, from the host's tempo or 120 BPM without one.
TEST_F(BrindlefluxSound, TempoSyncFollowsTheHostTempo) {
  const struct {
    bool time_info;
    double tempo, hertz;
  } cases[] = {{true, 120, 16}, {true, 90, 12}, {false, 90, 16}};
  for (const auto& c : cases) {
    PluginHarness plugin(test::kPluginPath);
    plugin.timeInfo.tempo = c.tempo;
    plugin.timeInfoAvailable = c.time_info;
    plugin.start();
    Set(plugin, {{kOscListen, 1}, {kNice, 0}, {kOscTempoSync, 1}, {kOscFreq, 0.22f}});
    const std::vector<float> out = ProcessStereoInBlocks(plugin, std::vector<float>(88200, 0.0f)).left;
    EXPECT_NEAR(plugintest::DominantFrequency(out, 4, 40, 0.25, kRate), c.hertz, 0.5) << c.tempo;
  }
}

// With the bar position from the host, "oscHSync" restarts the oscillator on the bar start.
TEST_F(BrindlefluxSound, HostSyncRestartsTheOscillatorAtTheBar) {
  Set(plugin, {{kOscListen, 1}, {kNice, 0}, {kOscFreq, 0.05f}, {kOscHostSync, 1}});
  plugin.timeInfo.barStartPos = 4;
  plugin.timeInfo.ppqPos = 5;  // away from the bar start: runs free
  const std::vector<float> free_run = ProcessStereoInBlocks(plugin, std::vector<float>(300, 0.0f)).left;
  plugin.timeInfo.ppqPos = 4.0;  // on the bar start: every frame restarts it
  const std::vector<float> held = ProcessStereoInBlocks(plugin, std::vector<float>(300, 0.0f)).left;
  EXPECT_GT(plugintest::Rms(free_run), 0.3);
  for (size_t i = 10; i < held.size(); ++i) ASSERT_NEAR(held[i], 0.0f, 1e-6) << i;
}

// AM with a held +1 carrier shows the modulator's envelope: (envelope + 1) / 2, delayed by
// the output path's 5 samples. The envelope attacks at once and halves in 2756 samples.
TEST_F(BrindlefluxSound, EnvelopeFollowerShapesTheInputModulator) {
  Set(plugin, {{kModType, 0},
               {kModSource, 1},
               {kInputEnvelope, 1},
               {kCarSource, 0.5f},
               {kOscType, 0.6f},
               {kOscFreq, 0.0005f},
               {kNice, 0},
               {kMix, 1},
               {kLevel, 1},
               {kModLevel, 1},
               {kCarLevel, 1},
               {kMidiToFrequency, 0}});
  const std::vector<float> out = ProcessStereoInBlocks(plugin, Impulse(4000)).left;
  EXPECT_FLOAT_EQ(out[5], 1.0f);
  EXPECT_FLOAT_EQ(out[6], (0.99974853f + 1) / 2);
  EXPECT_NEAR(out[5 + 2756], 0.75f, 0.001f);
}

// The input pitch: the two-tap shifter runs the input at 1.25 x the ratio of " ai RTS ";
// exactly 0.5 passes the input unshifted; Old Mode reads the ring at the ratio itself. The
// shifter's fading taps put lines a few hertz apart around the shifted tone.
TEST_F(BrindlefluxSound, InputPitchShiftsByItsRatio) {
  const struct {
    float speed, old_mode;
    double hertz;
  } cases[] = {{0.5f, 0, 800}, {0.25f, 0, 500}, {0.0f, 0, 250}, {0.25f, 1, 500}};
  for (const auto& c : cases) {
    auto plugin = plugintest::StartPlugin(test::kPluginPath);
    Set(*plugin, {{kInputListen, 1}, {kNice, 0}, {kInputSpeed, c.speed}, {kOldMode, c.old_mode}});
    const std::vector<float> out =
        Tail(ProcessStereoInBlocks(*plugin, plugintest::Sine(800, 1.0, 44100 + 4096)).left, 4096);
    EXPECT_NEAR(plugintest::DominantFrequency(out, 150, 1200, 2, kRate), c.hertz, 16) << c.speed;
  }
}

// An input carrier at " ai RTS " 0.5 skips the shifter when each channel reads its own ring,
// but when the modulator reads the input too, the one shared ring still runs through the
// shifter (1.25 x). AM by a constant modulator leaves the carrier's pitch to be measured.
TEST_F(BrindlefluxSound, SharedInputRingCarrierAlwaysRunsTheShifter) {
  const struct {
    float modulator_source;
    double hertz;
  } cases[] = {{1.0f, 1000}, {0.5f, 800}};
  for (const auto& c : cases) {
    auto plugin = plugintest::StartPlugin(test::kPluginPath);
    Set(*plugin, {{kModType, 0},
                  {kModSource, c.modulator_source},
                  {kCarSource, 1},
                  {kInputChannel, 1},
                  {kInputSpeed, 0.5f},
                  {kOldMode, 0},
                  {kInputEnvelope, 0},
                  {kOscFreq, 0},
                  {kOscTempoSync, 0},
                  {kNice, 0},
                  {kMix, 1}});
    const plugintest::StereoOutput out = ProcessStereoInBlocks(*plugin, plugintest::Sine(800, 1.0, 44100 + 4096),
                                                               std::vector<float>(44100 + 4096, 0.5f));
    const std::vector<float> left = Tail(out.left, 4096);
    EXPECT_NEAR(plugintest::DominantFrequency(left, 500, 1300, 2, kRate), c.hertz, 16) << c.modulator_source;
  }
}

TEST_F(BrindlefluxSound, FrequencyModulationWithoutModulatorKeepsTheOscillatorPitch) {
  // FM of the free-running oscillator by a silent input: the carrier stays at 1000 Hz.
  Set(plugin, {{kModType, 1}, {kModSource, 1}, {kCarSource, 0.5f}, {kOscFreq, 0.5f}, {kNice, 0}, {kMix, 1}});
  const std::vector<float> out = ProcessStereoInBlocks(plugin, std::vector<float>(44100, 0.0f)).left;
  EXPECT_NEAR(ToneAmplitude(out, 1000, kRate), 1.0, 0.02);
}

TEST_F(BrindlefluxSound, InputAsModulatorAndCarrierInFm) {
  // The left ring read at the modulated speed goes right; the modulator itself goes left.
  Set(plugin, {{kModType, 1},
               {kModSource, 1},
               {kCarSource, 1},
               {kInputChannel, 1},
               {kNice, 0},
               {kMix, 1},
               {kInputEnvelope, 0}});
  const std::vector<float> in_right = plugintest::Sine(500, 0.5, 8192);
  const plugintest::StereoOutput out = ProcessStereoInBlocks(plugin, std::vector<float>(8192, 0.25f), in_right);
  for (size_t i = 100; i < 8192; ++i) ASSERT_NEAR(out.left[i], in_right[i - 5], 1e-6) << i;
  EXPECT_GT(plugintest::Rms(out.right), 0.1);
  Set(plugin, {{kInputEnvelope, 1}});
  const plugintest::StereoOutput gated = ProcessStereoInBlocks(plugin, std::vector<float>(2048, 0.25f), in_right);
  for (size_t i = 10; i < 2048; ++i) ASSERT_EQ(gated.left[i], 0.0f) << i;
}

}  // namespace
}  // namespace brindleflux

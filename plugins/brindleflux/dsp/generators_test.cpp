#include "plugins/brindleflux/dsp/generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "plugins/brindleflux/dsp/oscillator.h"
#include "plugins/support/testing/signal_measure.h"

namespace brindleflux {
namespace {

constexpr float kRate = 44100;

std::vector<float> Ticks(BrindlefluxOscillator& osc, float x, float type, bool sync, int count, float tempo = 120) {
  std::vector<float> out(count);
  for (float& s : out) s = osc.Tick(x, tempo, type, sync);
  return out;
}

// Each waveform at 441 Hz: the fundamental carries the level a shape of that kind has. The
// phasors spend one tick per cycle on wrapping, so they run a little below the set frequency.
TEST(BrindlefluxOscillator, EveryWaveformRunsAtItsFrequency) {
  struct Case {
    float selector;
    BrindlefluxOscillator::Waveform waveform;
    double fundamental;  // expected amplitude of the fundamental
    double frequency;
  } cases[] = {
      {0.0f, BrindlefluxOscillator::kSine, 1.0, 441},
      {0.25f, BrindlefluxOscillator::kSaw, 2 / M_PI, 441 / 1.01},
      {0.4f, BrindlefluxOscillator::kNiceSaw, 1.5 / 3.690813, 441},  // 1.5 x norm of 22 partials
      {0.6f, BrindlefluxOscillator::kSquare, 4 / M_PI, 441 / 1.01},
      {0.8f, BrindlefluxOscillator::kNiceSquare, 1.5 / 2.527319, 441},  // 1.5 x norm of odd partials
  };
  for (const Case& c : cases) {
    BrindlefluxModSource osc(kRate, 440, 120, 0);
    const std::vector<float> out = Ticks(osc, 441, c.selector, false, 44100);
    EXPECT_EQ(osc.waveform(), c.waveform);
    const double found = plugintest::DominantFrequency(out, 300, 600, 0.5, kRate);
    EXPECT_NEAR(found, c.frequency, 1.0) << c.selector;
    EXPECT_NEAR(plugintest::ToneAmplitude(out, found, kRate), c.fundamental, 0.03) << c.selector;
    EXPECT_TRUE(plugintest::FiniteWithin(out, 1.51f)) << c.selector;
  }
}

TEST(BrindlefluxOscillator, SampleAndHoldDrawsOncePerCycleOverTheWholeRange) {
  BrindlefluxModSource osc(kRate, 440, 120, 0);
  const std::vector<float> out = Ticks(osc, 441, 1.0f, false, 44100);
  EXPECT_EQ(osc.waveform(), BrindlefluxOscillator::kSampleHold);
  int changes = 0;
  for (size_t i = 1; i < out.size(); ++i) changes += out[i] != out[i - 1];
  EXPECT_NEAR(changes, 441 / 1.01, 3);  // one wrap tick per cycle
  const auto [low, high] = std::minmax_element(out.begin(), out.end());
  EXPECT_LT(*low, -0.8f);
  EXPECT_GT(*high, 0.8f);
  EXPECT_TRUE(plugintest::FiniteWithin(out, 1.0f));
}

TEST(BrindlefluxOscillator, TempoSyncTakesNoteValuesOfTheTempo) {
  struct Case {
    float value;
    float hertz_at_120;
  } cases[] = {{0.22f, 16}, {0.5f, 2}, {0.9f, 0.25f}, {0.0f, 32}, {0.7f, 1}};
  for (const Case& c : cases) {
    BrindlefluxModSource osc(kRate, 440, 120, 0);
    Ticks(osc, 1000, 0, false, 10);  // free-running first: the first synced tick still syncs
    osc.Tick(c.value, 120, 0, true);
    EXPECT_FLOAT_EQ(osc.frequency(), c.hertz_at_120) << c.value;
    osc.Tick(c.value, 60, 0, true);
    EXPECT_FLOAT_EQ(osc.frequency(), c.hertz_at_120 / 2) << c.value;
  }
  // Freshly made with the effect's arguments it stands at "8" of 120 BPM.
  EXPECT_FLOAT_EQ(BrindlefluxModSource(kRate, 440, 120, 0).frequency(), 0.25f);

  // The synced sine really runs at 16 Hz.
  BrindlefluxModSource osc(kRate, 440, 120, 0);
  const std::vector<float> out = Ticks(osc, 0.22f, 0, true, 44100);
  EXPECT_NEAR(plugintest::ToneAmplitude(out, 16, kRate), 1.0, 0.02);
}

TEST(BrindlefluxOscillator, BandLimitedShapesSkipPartialsAboveHalfTheRate) {
  // At 3000 Hz the saw holds partials 1..7; the 8th (24 kHz) would alias to 20.1 kHz.
  BrindlefluxModSource osc(kRate, 440, 120, 0);
  const std::vector<float> out = Ticks(osc, 3000, 0.4f, false, 44100);
  const double norm = 1 / 3.690813;  // 1 / (1 + 1/2 + ... + 1/22)
  EXPECT_NEAR(plugintest::ToneAmplitude(out, 21000, kRate), 1.5 * norm / 7, 0.005);
  EXPECT_LT(plugintest::ToneAmplitude(out, 20100, kRate), 0.001);
}

TEST(BrindlefluxOscillator, ZeroFrequencyHoldsEachShape) {
  for (float selector : {0.0f, 0.25f, 0.6f, 1.0f}) {
    BrindlefluxModSource osc(kRate, 440, 120, 0);
    const float before = Ticks(osc, 1234, selector, false, 37).back();
    const std::vector<float> held = Ticks(osc, 0, selector, false, 100);
    const float expected = selector == 0.6f ? 0.0f : held.front();
    for (float s : held) {
      ASSERT_EQ(s, expected) << selector;
    }
    if (selector == 0.25f || selector == 1.0f) {
      EXPECT_EQ(held.front(), before) << selector;
    }
  }
}

TEST(BrindlefluxOscillator, ResetRestartsTheCurrentWaveform) {
  BrindlefluxModSource sine(kRate, 440, 120, 0);
  const std::vector<float> first = Ticks(sine, 1000, 0, false, 20);
  Ticks(sine, 1000, 0, false, 333);
  sine.Reset();
  EXPECT_EQ(Ticks(sine, 1000, 0, false, 20), first);

  for (float selector : {0.25f, 0.4f, 0.6f, 0.8f}) {
    BrindlefluxModSource osc(kRate, 440, 120, 0);
    const std::vector<float> start = Ticks(osc, 700, selector, false, 50);
    Ticks(osc, 700, selector, false, 77);
    osc.Reset();
    EXPECT_EQ(Ticks(osc, 700, selector, false, 50), start) << selector;
  }

  // Sample-and-hold: a new level on the very next tick.
  BrindlefluxModSource hold(kRate, 440, 120, 1);
  const float level = hold.Tick(1, 120, 1, false);
  std::set<float> levels;
  for (int i = 0; i < 5; ++i) {
    hold.Reset();
    levels.insert(hold.Tick(1, 120, 1, false));
  }
  levels.insert(level);
  EXPECT_GE(levels.size(), 5u);
}

}  // namespace
}  // namespace brindleflux

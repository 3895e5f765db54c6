/*
 * Tests the phase vocoder in both directions. Analysis is checked alone with silence and with a
 * tone at a channel centre, then an analyser feeds a synthesiser frame by frame to show that
 * unchanged frames rebuild the input. Both engines keep stream state between calls, so blocks are
 * passed in order and the start-up frames are left out of the measurements.
 */
#include "plugins/ferrolune/pvoc_engine.h"

#include "plugins/support/testing/signal_measure.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ferrolune {
namespace {

constexpr int kRate = 44100;
constexpr int kN = 1024;
constexpr int kHop = 256;

TEST(PvocEngine, InitChecksItsArguments) {
  struct Case {
    int rate, length, hop, mode;
    bool ok;
    int effectiveLength;
  };
  // The length is made even before its half is checked against 16384: 32768 just passes, while
  // 32769 becomes 32770 with half 16385 and is refused.
  const Case cases[] = {
      {kRate, 1024, 256, 2, true, 1024}, {kRate, 1023, 256, 1, true, 1024}, {kRate, 32768, 256, 2, true, 32768},
      {kRate, 32769, 256, 2, false, 0},  {kRate, 1024, 256, 3, false, 0},   {kRate, 0, 256, 2, false, 0},
      {kRate, 1024, 0, 2, false, 0},     {0, 1024, 256, 2, false, 0},
  };
  for (const Case& c : cases) {
    PvocEngine engine;
    EXPECT_EQ(engine.Init(c.rate, c.length, c.hop, c.mode), c.ok) << c.length << " " << c.hop << " " << c.mode;
    if (c.ok) {
      EXPECT_EQ(engine.FftLength(), c.effectiveLength);
    }
  }
}

TEST(PvocEngine, SilentChannelsReportTheirCentreFrequency) {
  PvocEngine engine;
  ASSERT_TRUE(engine.Init(kRate, kN, kHop, PvocEngine::kEndless));
  std::vector<float> block(kHop, 0.0f), frame(kN + 2);
  for (int call = 0; call < 3; ++call) engine.Analyze(block.data(), frame.data());
  for (int c = 0; c <= kN / 2; ++c) {
    ASSERT_EQ(frame[2 * c], 0.0f);
    // Below an amplitude of 1e-10 the phase difference is weighted by 0, leaving only the
    // channel's centre: channel 20 reports 20 * 44100 / 1024 = 861.328125 Hz.
    ASSERT_FLOAT_EQ(frame[2 * c + 1], c * float(kRate) / kN);
  }
}

TEST(PvocEngine, SineAtAChannelCentreAnalysesToItsFrequencyAndAmplitude) {
  PvocEngine engine;
  ASSERT_TRUE(engine.Init(kRate, kN, kHop, PvocEngine::kEndless));
  const int channel = 20;
  const double frequency = channel * double(kRate) / kN;
  // Twenty hops of input, one for each call below.
  const std::vector<float> input = plugintest::Sine(frequency, 0.5, kHop * 20);
  std::vector<float> frame(kN + 2);
  for (int call = 0; call < 20; ++call) {
    engine.Analyze(input.data() + call * kHop, frame.data());
    // From the ninth frame on the window lies wholly inside the tone.
    if (call < 8) continue;
    // Call 8 is centred on sample 1024 and its window spans samples 0 to 2048. The phase is
    // referenced to stream time, so a tone at the centre shows no phase step between frames.
    EXPECT_NEAR(frame[2 * channel + 1], frequency, 0.01) << "frame " << call;
    EXPECT_NEAR(frame[2 * channel], 0.5, 0.01) << "frame " << call;
  }
}

// Unchanged frames give the input back, delayed by 9 hops, at unit gain.
TEST(PvocEngine, AnalysisThenSynthesisReturnsTheInputAtUnitGain) {
  PvocEngine analyser, synthesiser;
  ASSERT_TRUE(analyser.Init(kRate, kN, kHop, PvocEngine::kEndless));
  ASSERT_TRUE(synthesiser.Init(kRate, kN, kHop, PvocEngine::kEndless));
  std::mt19937 random(4);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  std::vector<float> input(kHop * 200);
  for (float& v : input) v = noise(random);
  // A sine on top shows the gain of a steady tone as well as that of noise.
  const std::vector<float> tone = plugintest::Sine(1234.5, 0.3, input.size());
  for (std::size_t i = 0; i < input.size(); ++i) input[i] += tone[i];

  std::vector<float> frame(kN + 2), block(kHop), output;
  for (int call = 0; call < 200; ++call) {
    analyser.Analyze(input.data() + call * kHop, frame.data());
    const int count = synthesiser.Synthesize(frame.data(), block.data());
    EXPECT_EQ(count, call < 9 ? 0 : kHop) << "call " << call;
    // The start-up calls append nothing, so output[t] lines up with input[t] without a shift for
    // the delay.
    output.insert(output.end(), block.begin(), block.begin() + count);
  }
  double error = 0.0, energy = 0.0;
  // Skips the first 16 hops, where the start of the stream could disturb the result.
  for (std::size_t t = 4096; t < output.size(); ++t) {
    error += (output[t] - input[t]) * (output[t] - input[t]);
    energy += input[t] * input[t];
  }
  EXPECT_LT(error / energy, 1e-3);
  const auto steady = std::span<const float>(output).subspan(4096);
  // An error ratio of 1e-3 would still let a gain error of about 3 percent through; this bounds
  // the tone's gain to 1 percent.
  EXPECT_NEAR(plugintest::ToneAmplitude(steady, 1234.5), 0.3, 0.003);
}

}  // namespace
}  // namespace ferrolune

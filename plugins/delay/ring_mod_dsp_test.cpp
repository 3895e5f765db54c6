#include "plugins/delay/ring_mod_dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "plugins/support/testing/signal_measure.h"

namespace ringmod {
namespace {

std::vector<float> Modulate(RingModPhases& phases, const RingModSettings& settings, const std::vector<float>& in) {
  std::vector<float> out0(in.size()), out1(in.size());
  RingModProcessReplacing(phases, settings, in.data(), in.data(), out0.data(), out1.data(),
                          static_cast<std::int32_t>(in.size()));
  EXPECT_EQ(out0, out1);
  return out0;
}

// Carrier frequency of a root pitch at 44100 Hz.
double CarrierHz(double rootPitch) { return rootPitch * 10000.0 * 0.0001425405 * 44100.0 / (2.0 * std::numbers::pi); }

TEST(RingModDsp, FixedCarrierMakesTwoSidebandsOfAQuarterAmplitude) {
  const double toneHz = 300.0, amplitude = 0.8;
  for (float rootPitch : {0.2f, 0.5f, 1.0f}) {
    SCOPED_TRACE(rootPitch);
    RingModPhases phases;
    const auto in = plugintest::Sine(toneHz, amplitude, 16384);
    const auto out = Modulate(phases, {rootPitch, 0.0f, 0.0f}, in);
    const double carrier = CarrierHz(rootPitch);
    const double upper = carrier + toneHz;
    const double lower = std::fabs(carrier - toneHz);
    // Above half the sample rate the upper sideband folds back.
    const double heardUpper = upper > 22050.0 ? 44100.0 - upper : upper;
    EXPECT_NEAR(plugintest::ToneAmplitude(out, heardUpper), amplitude / 4, 0.01);
    EXPECT_NEAR(plugintest::ToneAmplitude(out, lower), amplitude / 4, 0.01);
    EXPECT_LT(plugintest::ToneAmplitude(out, toneHz), 0.005);
    for (std::size_t n = 0; n < in.size(); ++n) ASSERT_LE(std::fabs(out[n]), 0.5f * std::fabs(in[n]) + 1e-7f);
  }
}

// The LFO moves the carrier's frequency by up to amount / 8 radians per sample (about
// 877 Hz at amount 1) at a rate set by speed (about 10 Hz at speed 1). A constant input
// shows the carrier itself; its frequency is measured over 441 samples around the LFO's
// crest and trough.
TEST(RingModDsp, LfoSweepsTheCarrierFrequency) {
  struct Case {
    float speed, amount;
  };
  const double baseHz = CarrierHz(0.5);
  const double deviationHz = 44100.0 / (2.0 * std::numbers::pi) / 8.0;  // per unit amount
  for (const Case& c : {Case{1.0f, 1.0f}, Case{1.0f, 0.5f}, Case{0.5f, 1.0f}, Case{1.0f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " amount " << c.amount);
    const double lfoStep = c.speed * 10.0 * 0.0001425405;
    const double quarter = std::numbers::pi / 2.0 / lfoStep;  // samples to the LFO's crest
    const int half = 220;
    // Mean of the LFO's sine over the window, relative to its crest.
    const double windowMean = std::sin(half * lfoStep) / (half * lfoStep);
    RingModPhases phases;
    const auto out =
        Modulate(phases, {0.5f, c.speed, c.amount}, std::vector<float>(static_cast<std::size_t>(4 * quarter), 1.0f));
    const auto around = [&](double centre) {
      return plugintest::CrossingFrequency(
          std::span(out).subspan(static_cast<std::size_t>(centre) - half, 2 * half + 1));
    };
    const double swing = c.amount * deviationHz * windowMean;
    EXPECT_NEAR(around(quarter), baseHz + swing, 5.0);
    EXPECT_NEAR(around(3.0 * quarter), baseHz - swing, 5.0);
  }
}

TEST(RingModDsp, StillPhasesGiveAConstantFactor) {
  const auto in = plugintest::Noise(1000, 1);
  RingModPhases fresh;
  for (float sample : Modulate(fresh, {0.0f, 0.0f, 0.0f}, in)) ASSERT_EQ(sample, 0.0f);
  RingModPhases turned{0.0f, 1.0f};
  const auto out = Modulate(turned, {0.0f, 0.0f, 0.0f}, in);
  const float factor = static_cast<float>(std::sin(1.0) / 2.0);
  for (std::size_t n = 0; n < in.size(); ++n) ASSERT_FLOAT_EQ(out[n], in[n] * factor);
  EXPECT_EQ(turned.carrier, 1.0f);
  EXPECT_EQ(turned.lfo, 0.0f);
}

TEST(RingModDsp, PhasesStayWithinOneTurnWhenTheLfoPushesBackwards) {
  RingModPhases phases;
  const std::vector<float> in(512, 0.5f);
  for (int block = 0; block < 2000; ++block) {
    Modulate(phases, {0.0f, 1.0f, 1.0f}, in);
    ASSERT_GE(phases.carrier, 0.0f) << block;
    ASSERT_LE(phases.carrier, 6.28318f) << block;
    ASSERT_GE(phases.lfo, 0.0f) << block;
    ASSERT_LE(phases.lfo, 6.28318f) << block;
  }
}

TEST(RingModDsp, AddingFormPassesTheInputAndLeavesThePhases) {
  const std::vector<float> in0{0.5f, -0.25f}, in1{0.125f, 1.0f};
  std::vector<float> out0{1.0f, 1.0f}, out1{-1.0f, 0.0f};
  RingModProcessAdding(in0.data(), in1.data(), out0.data(), out1.data(), 2);
  EXPECT_EQ(out0, (std::vector<float>{1.5f, 0.75f}));
  EXPECT_EQ(out1, (std::vector<float>{-0.875f, 1.0f}));
}

}  // namespace
}  // namespace ringmod

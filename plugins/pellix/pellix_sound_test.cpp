// What the effect does to sound: the crossfade laws, silence, phase inversion, the "Zeroed"
// program against the linear state-variable filter it is built from, and shaper units in
// place. Transport, determinism and boundedness go through the built plug-in
// (pellix_plugin_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "plugins/pellix/pellix_test_host.h"
#include "plugins/pellix/pellix_test_reference.h"
#include "plugins/support/testing/signal_measure.h"

namespace pellix {
namespace {

using plugintest::Between;
using plugintest::PeakMagnitude;
using plugintest::Sine;
using plugintest::ToneAmplitude;
using test::ChamberlinBandGain;
using test::kPi;
using test::TestHost;

constexpr double kRate = 44100.0;

std::vector<float> RunProgram(int program, const std::vector<float>& input,
                              std::initializer_list<std::pair<int, float>> settings = {}) {
  TestHost host;
  host.engine->SetProgram(program);
  for (const auto& [index, value] : settings) host.engine->SetParameter(index, value);
  return host.Run(input);
}

TEST(PellixSound, CrossfadeLawsSilenceAndPhaseInversion) {
  const auto input = plugintest::CongruentialNoise(4096, 3, 0.5f);
  const auto wet = RunProgram(0, input);
  ASSERT_GT(PeakMagnitude(wet), 0.01);
  const std::size_t settled = 64;  // the smoothed wet/dry starts fully wet

  const auto dry = RunProgram(0, input, {{kWetDry, 0.0f}});
  const auto overlapQuarter = RunProgram(0, input, {{kWetDry, 0.25f}, {kXfadeType, 1.0f}});
  const auto overlapHalf = RunProgram(0, input, {{kWetDry, 0.5f}, {kXfadeType, 1.0f}});
  const auto equalHalf = RunProgram(0, input, {{kWetDry, 0.5f}});
  const float equalPowerHalf = std::cos((1.0f - 32767.0f / 65535.0f) * 1.5707964f);
  for (std::size_t i = settled; i < input.size(); ++i) {
    // Dry at 0: the wet path is weighted by cos(pi/2) in single precision, a few 1e-8.
    EXPECT_NEAR(dry[i], input[i], 1e-6) << i;
    EXPECT_NEAR(overlapQuarter[i], input[i] + 0.5f * wet[i], 1e-5) << i;
    EXPECT_NEAR(overlapHalf[i], input[i] + wet[i], 1e-5) << i;
    EXPECT_NEAR(equalHalf[i], equalPowerHalf * (input[i] + wet[i]), 1e-5) << i;
  }

  const auto silent = RunProgram(0, input, {{52, 0.0f}, {53, 0.0f}, {54, 0.0f}, {55, 0.0f}});
  for (float x : silent) ASSERT_EQ(x, 0.0f);

  const auto inverted = RunProgram(0, input, {{kPhaseInvert, 1.0f}});
  const auto barelyInverted = RunProgram(0, input, {{kPhaseInvert, 0.005f}});
  for (std::size_t i = 0; i < input.size(); ++i) {
    ASSERT_EQ(inverted[i], -wet[i]) << i;
    ASSERT_EQ(barelyInverted[i], wet[i]) << i;
  }
}

TEST(PellixSound, ZeroedProgramIsFourBandPassFiltersAtTheCentreOfTheRange) {
  // Every unit: centre position, so cutoff = 38 Hz * (0.4 * rate / 38)^0.5 and q = 0.625;
  // gain 0.5 each at level 0.75, summed and raised by 1.76.
  const double cutoff = std::sqrt(38.0 * 0.4 * kRate);
  const double f = 2.0 * std::sin(kPi * cutoff / (2.0 * kRate));
  const double d = 2.0 * (1.0 - std::pow(0.625 * 0.625, 0.25));
  const double gain = 1.76 * 4 * 0.75 * 0.75 * 0.5;
  for (const double tone : {100.0, 400.0, cutoff, 2000.0, 7000.0}) {
    const auto input = Sine(tone, 0.01, 44100);
    const auto output = RunProgram(1, input);
    const double expected = 0.01 * gain * ChamberlinBandGain(f, d, 2.0 * kPi * tone / kRate);
    EXPECT_NEAR(ToneAmplitude(Between(output, 22050, 44100), tone), expected, 0.02 * expected) << tone;
  }
}

TEST(PellixSound, SeriesUnitsFeedTheNextAndAreHeardOnlyThroughIt) {
  // "Zeroed" with only units 1 and 2 at their level: two identical band-pass units.
  const double cutoff = std::sqrt(38.0 * 0.4 * kRate);
  const double f = 2.0 * std::sin(kPi * cutoff / (2.0 * kRate));
  const double d = 2.0 * (1.0 - std::pow(0.625 * 0.625, 0.25));
  const double unitGain = 0.75 * 0.75 * 0.5;  // level squared times the centre pan gain
  const double tone = 700.0;
  const auto input = Sine(tone, 0.01, 44100);
  auto run = [&](float level2, float series1) {
    return RunProgram(1, input, {{54, 0.0f}, {55, 0.0f}, {53, level2}, {kSeries, series1}});
  };
  auto amplitude = [&](const std::vector<float>& output) { return ToneAmplitude(Between(output, 22050, 44100), tone); };
  const double single = amplitude(run(0.0f, 0.0f));
  ASSERT_GT(single, 1e-4);
  // Side by side both units are summed.
  EXPECT_NEAR(amplitude(run(0.75f, 0.0f)), 2.0 * single, 0.01 * single);
  // In series unit 1 is heard only through unit 2: with unit 2 silent nothing is left.
  for (float x : run(0.0f, 1.0f)) ASSERT_EQ(x, 0.0f);
  // Unit 2 filters unit 1's output fed in at 3.141 and is raised by 1.2.
  const double band = ChamberlinBandGain(f, d, 2.0 * kPi * tone / kRate);
  const double expected = single * 3.141 * unitGain * band * 1.2;
  EXPECT_NEAR(amplitude(run(0.75f, 1.0f)), expected, 0.03 * expected);
  // The switch turns at 0.5.
  EXPECT_NEAR(amplitude(run(0.75f, 0.45f)), 2.0 * single, 0.01 * single);
}

// One band-pass unit of "Zeroed" on the same tone in both channels: a spread above 0.5 pans it
// by X, one below 0.5 pulls the two channels' cutoffs apart, and at 0.5 both are alike.
TEST(PellixSound, SpreadPansOrSplitsTheCutoffsOfAUnit) {
  const double tone = 700.0;
  const auto input = Sine(tone, 0.01, 44100);
  struct Stereo {
    std::vector<float> left, right;
    double cutoffL, cutoffR;
  };
  auto run = [&](float spread, float xOffset) {
    TestHost host;
    host.engine->SetProgram(1);
    for (const int index : {53, 54, 55}) host.engine->SetParameter(index, 0.0f);
    host.engine->SetParameter(kPanSpread, spread);
    host.engine->SetParameter(kXOffset, xOffset);
    Stereo out;
    out.left = host.Run(input, 512, &out.right, &input);
    out.cutoffL = host.engine->CutoffLeft(0);
    out.cutoffR = host.engine->CutoffRight(0);
    return out;
  };
  auto amplitude = [&](const std::vector<float>& channel) {
    return ToneAmplitude(Between(channel, 22050, 44100), tone);
  };

  // Panned hard left the left gain is 1 and the right one stays at its floor of 0.5; at X 0.75
  // the right gain follows the equal-power law, 0.75 * cos(0.25 * pi / 2), and the left one is 0.5.
  const Stereo hardLeft = run(1.0f, 0.0f);
  EXPECT_NEAR(amplitude(hardLeft.left) / amplitude(hardLeft.right), 2.0, 0.02);
  const Stereo rightish = run(1.0f, 0.75f);
  EXPECT_NEAR(amplitude(rightish.right) / amplitude(rightish.left), 0.75 * std::cos(0.25 * kPi / 2) / 0.5, 0.02);

  // Spread 0 at X 0.9: the cutoffs part by 0.2 of the range either way, and past the centre the
  // left filter takes the lower one.
  const Stereo split = run(0.0f, 0.9f);
  EXPECT_NEAR(split.cutoffL, 38.0 * std::pow(0.4 * kRate / 38.0, 0.7), 1.0);
  EXPECT_NEAR(split.cutoffR, 38.0 * std::pow(0.4 * kRate / 38.0, 0.3), 1.0);
  const double d = 2.0 * (1.0 - std::pow(0.625 * 0.625, 0.25));
  auto bandAmplitude = [&](double cutoff) {
    const double f = 2.0 * std::sin(kPi * cutoff / (2.0 * kRate));
    return 0.01 * 1.76 * 0.75 * 0.75 * 0.5 * ChamberlinBandGain(f, d, 2.0 * kPi * tone / kRate);
  };
  EXPECT_NEAR(amplitude(split.left), bandAmplitude(split.cutoffR), 0.02 * bandAmplitude(split.cutoffR));
  EXPECT_NEAR(amplitude(split.right), bandAmplitude(split.cutoffL), 0.02 * bandAmplitude(split.cutoffL));

  // At 0.5 neither: the right cutoff rests at 0 and both channels run on the left one.
  const Stereo centred = run(0.5f, 0.9f);
  EXPECT_EQ(centred.cutoffR, 0.0);
  EXPECT_EQ(centred.left, centred.right);

  // Dropping below 0.5 lets the right cutoff climb back from 0 by a tenth of the way per update
  // (any 24 samples hold exactly one update).
  TestHost host;
  host.engine->SetProgram(1);
  host.Run(std::vector<float>(4800, 0.0f));
  ASSERT_EQ(host.engine->CutoffRight(0), 0.0f);
  host.engine->SetParameter(kPanSpread, 0.4f);
  const double target = std::sqrt(38.0 * 0.4 * kRate);  // X at the centre: no split
  for (const double fraction : {0.1, 0.19, 0.271}) {
    host.Run(std::vector<float>(24, 0.0f));
    EXPECT_NEAR(host.engine->CutoffRight(0), fraction * target, 0.05) << fraction;
  }
}

TEST(PellixSound, ShaperUnitsOnTestSignals) {
  const double tone = 441.0;
  const auto input = Sine(tone, 0.5, 22050);
  auto allUnits = [&](int type) {
    return RunProgram(1, input, {{66, float(type)}, {67, float(type)}, {68, float(type)}, {69, float(type)}});
  };
  // "LP->shaper 1" divides the low-passed tone by two.
  const auto divided = allUnits(4);
  EXPECT_GT(ToneAmplitude(Between(divided, 11025, 22050), tone / 2),
            0.5 * ToneAmplitude(Between(divided, 11025, 22050), tone));
  // "X-Rectify" folds the notch output: the octave above appears.
  const auto rectified = allUnits(11);
  EXPECT_GT(ToneAmplitude(Between(rectified, 11025, 22050), 2 * tone), 0.05);
  // "volume" scales the raw input, adding nothing.
  const auto volume = allUnits(13);
  EXPECT_GT(ToneAmplitude(Between(volume, 11025, 22050), tone), 0.05);
  EXPECT_LT(ToneAmplitude(Between(volume, 11025, 22050), 2 * tone), 1e-3);
  EXPECT_LT(ToneAmplitude(Between(volume, 11025, 22050), tone / 2), 1e-3);
  // "hard clip" never leaves its clip level (1.2 * V^2 * G per unit, times 1.76).
  const auto clipped = allUnits(12);
  EXPECT_LE(PeakMagnitude(clipped), 4 * 1.2 * 0.5625 * 0.5 * 1.76 + 1e-4);
}

}  // namespace
}  // namespace pellix

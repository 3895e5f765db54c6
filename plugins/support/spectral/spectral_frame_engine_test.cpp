/*
 * Feeds silence, noise, tones and constants through the frame engine under both policies and
 * judges the output by correlation, level, mean and spectrum. Run is the common path: it ticks a
 * caller's engine sample by sample and applies the 2 / count gain, so state carries over between
 * runs and tests can change settings in between. In the shift tests PitchFor turns semitones into
 * a control value, ShiftA440HzSine renders the tone and MeasureShiftedTone reads it. The last
 * tests check the policies' numbers and ClampUnit without an engine.
 */
#include "plugins/support/spectral/spectral_frame_engine.h"

#include "platform/fftw/real_fft.h"
#include "plugins/support/spectral/shifter_policies.h"
#include "plugins/support/testing/signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace spectral {
namespace {

using plugintest::Mean;
using plugintest::Rms;

template <class Policy>
std::vector<float> Run(SpectralFrameEngine<Policy>& engine, const std::vector<float>& input) {
  std::vector<float> out(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // The engine returns a plain sum of its frames, so the gain falls as the count rises: 0.5 for
    // four frames, 0.25 for eight.
    out[i] = static_cast<float>(engine.Tick(input[i]) * 2.0 / engine.OverlapCount());
  }
  return out;
}

template <class Policy>
class FrameEngine : public ::testing::Test {};
using Policies = ::testing::Types<LurvanePolicy, TazmolPolicy>;
TYPED_TEST_SUITE(FrameEngine, Policies);

// One engine goes through all three sizes, so a setting change that made noise or a NaN out of
// empty buffers would fail the exact comparison.
TYPED_TEST(FrameEngine, SilenceGivesExactZerosWhateverTheSettings) {
  SpectralFrameEngine<TypeParam> engine;
  engine.SetControls({.gate = 0.7f, .blur = 0.5f, .pitch = 0.9f});
  const std::vector<float> silence(6000, 0.0f);
  for (int order : {8, 13, 10}) {
    engine.SetFftOrder(order);
    engine.SetOverlapCount(order == 13 ? 8 : 1);
    // Orders 8, 13 and 10 give types 0, 1 and 2: Hann, Hamming and Blackman.
    engine.SetWindowType(order % 4);
    for (float y : Run(engine, silence)) ASSERT_EQ(y, 0.0f) << "order " << order;
  }
}

// With the pitch unchanged and no gate or blur the phase vocoder gives its input back, delayed
// by N - 1 samples and scaled by the doubly windowed overlap (0.75 for Hann).
TYPED_TEST(FrameEngine, UnchangedPitchResynthesisesTheInputAfterNMinusOneSamples) {
  SpectralFrameEngine<TypeParam> engine;
  engine.SetControls({.gate = 0.0f, .blur = 0.0f, .pitch = 0.5f});
  // Tazmol's ratio is 0.25 + 3.75 * pitch, so unison lies at 0.2, not 0.5. SetControls replaces
  // the whole set; gate and blur fall back to 0.
  if constexpr (std::is_same_v<TypeParam, TazmolPolicy>) engine.SetControls({.pitch = 0.2f});
  const std::vector<float> input = plugintest::Noise(20000, 3, 0.5);
  const std::vector<float> output = Run(engine, input);
  const int delay = engine.FrameSize() - 1;
  double xy = 0, xx = 0, yy = 0;
  // Leaves out the first 4096 samples, four frame lengths, so that the start-up does not count.
  for (std::size_t t = 4096; t + delay < input.size(); ++t) {
    xy += double{input[t]} * output[t + delay];
    xx += double{input[t]} * input[t];
    yy += double{output[t + delay]} * output[t + delay];
  }
  EXPECT_GT(xy / std::sqrt(xx * yy), 0.99);
  // xy / xx is the least-squares gain. Hann squared averages 0.375, four frames add up to 1.5, and
  // the 2 / 4 gain in Run makes that 0.75.
  EXPECT_NEAR(xy / xx, 0.75, 0.02);
}

TYPED_TEST(FrameEngine, FramesStayStaggeredAcrossSizeAndOverlapChanges) {
  SpectralFrameEngine<TypeParam> engine;
  const std::vector<float> input = plugintest::Noise(20000, 5, 0.5);
  struct Step {
    int order;
    int overlaps;
  };
  for (Step step : {Step{13, 8}, Step{8, 8}, Step{11, 3}, Step{9, 5}, Step{12, 1}, Step{10, 4}}) {
    engine.SetFftOrder(step.order);
    engine.SetOverlapCount(step.overlaps);
    // A position kept from a longer frame may lie beyond the new N until the next samples wrap it,
    // so only the largest size bounds it here.
    for (int i = 0; i < step.overlaps; ++i) ASSERT_LT(engine.WritePosition(i), 8192);
    Run(engine, input);
    const int n = engine.FrameSize();
    for (int i = 0; i < step.overlaps; ++i) {
      // Frame i trails frame 0 by N * i / count, rounded down. With N = 2048, three frames and
      // frame 0 at 100, frame 2 gives 100 - 1365 = -1265; % keeps the sign, so N is added to reach
      // 783.
      const int expected = ((engine.WritePosition(0) - n * i / step.overlaps) % n + n) % n;
      EXPECT_EQ(engine.WritePosition(i), expected) << "order " << step.order << " frame " << i;
    }
  }
}

TYPED_TEST(FrameEngine, PauseForgetsHeldAudioOnlyWhereThePolicySaysSo) {
  SpectralFrameEngine<TypeParam> engine;
  Run(engine, plugintest::Sine(440.0, 0.5, 5000));
  engine.Suspend();
  // 1024 zeros are one default frame length, enough to read out what the frames still held at the
  // pause.
  const double after = Rms(Run(engine, std::vector<float>(1024, 0.0f)));
  if constexpr (TypeParam::kSuspendClearsFrames) {
    EXPECT_EQ(after, 0.0);
  } else {
    EXPECT_GT(after, 0.01);
  }
}

// Lurvane always drops bin 0; Tazmol keeps it while the gate is off and drops it otherwise.
TYPED_TEST(FrameEngine, BinZeroFollowsThePolicysGateRule) {
  for (float gate : {0.0f, 0.001f}) {
    SpectralFrameEngine<TypeParam> engine;
    engine.SetControls({.gate = gate, .pitch = 0.5f});
    if constexpr (std::is_same_v<TypeParam, TazmolPolicy>) engine.SetControls({.gate = gate, .pitch = 0.2f});
    // A constant has its energy at zero frequency, so the output's mean shows whether bin 0 went
    // through.
    const std::vector<float> output = Run(engine, std::vector<float>(16384, 0.5f));
    const double mean = Mean(std::span(output).subspan(8192));
    const bool passes = !TypeParam::GatesBinZero(gate);
    EXPECT_EQ(std::fabs(mean) > 0.1, passes) << "gate " << gate << " mean " << mean;
    EXPECT_TRUE(std::isfinite(mean));
  }
}

// The pitch value that shifts by `semitones` in each build's own pitch law.
template <class Policy>
float PitchFor(double semitones) {
  // Inverts Tazmol's linear ratio: an octave up is (2 - 0.25) / 3.75, about 0.467. Lurvane's
  // control is linear in semitones, so there the octave is 0.75.
  if constexpr (std::is_same_v<Policy, TazmolPolicy>) {
    return static_cast<float>((std::exp2(semitones / 12.0) - 0.25) / 3.75);
  } else {
    return static_cast<float>(0.5 + semitones / 48.0);
  }
}

// What a listener hears of a shifted sine: where its strongest component lies, how loud it is,
// and how far below it the next strongest component lies (20 Hz or more away).
struct ShiftedTone {
  double frequency;
  double amplitude;
  double sideToneDistanceDb;
};

// Needs at least 16384 samples. The FFT finds the peak on a grid of about 2.7 Hz at 44.1 kHz;
// PeakFrequency then refines it within 6 Hz to either side.
ShiftedTone MeasureShiftedTone(std::span<const float> steady) {
  constexpr int kOrder = 14;
  constexpr int kLength = 1 << kOrder;
  const double binWidth = plugintest::kSampleRate / kLength;
  std::vector<double> windowed(kLength), spectrum(kLength + 2);
  for (int i = 0; i < kLength; ++i) {
    windowed[i] = steady[i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kLength));
  }
  vocilex::fftw::RealFft fft(kOrder, kOrder);
  fft.Forward(kOrder, windowed.data(), spectrum.data());
  std::vector<double> magnitude(kLength / 2 + 1);
  for (std::size_t k = 0; k < magnitude.size(); ++k) magnitude[k] = std::hypot(spectrum[2 * k], spectrum[2 * k + 1]);
  const std::size_t peak = std::max_element(magnitude.begin() + 1, magnitude.end()) - magnitude.begin();
  const double coarse = peak * binWidth;
  double side = 0.0;
  for (std::size_t k = 1; k < magnitude.size(); ++k) {
    // The Hann main lobe reaches two bins, about 5.4 Hz, to each side, so at 20 Hz the tone's own
    // peak is not taken for a side tone.
    if (std::fabs(k * binWidth - coarse) >= 20.0) side = std::max(side, magnitude[k]);
  }
  const auto block = steady.first(kLength);
  const double frequency = plugintest::PeakFrequency(block, coarse - 6.0, coarse + 6.0);
  return {frequency, plugintest::ToneAmplitude(block, frequency), 20.0 * std::log10(magnitude[peak] / side)};
}

template <class Policy>
ShiftedTone ShiftA440HzSine(float pitch) {
  SpectralFrameEngine<Policy> engine;
  engine.SetControls({.pitch = pitch});
  // The first 8192 samples let the engine settle; the 16384 after them are just what
  // MeasureShiftedTone needs.
  const std::vector<float> output = Run(engine, plugintest::Sine(440.0, 0.5, 8192 + 16384));
  return MeasureShiftedTone(std::span<const float>(output).subspan(8192));
}

// A shift up once copied each source bin into every output bin mapping to it, with the same
// running phase: the energy went to the frame edges, where the synthesis window removed it, and
// side tones at the frame rate grew as loud as the tone itself.
TYPED_TEST(FrameEngine, ShiftsA440HzSineCleanlyUpAndDown) {
  // Levels are compared with the engine's own unison output because the overlap gain lowers that
  // too.
  const ShiftedTone unshifted = ShiftA440HzSine<TypeParam>(PitchFor<TypeParam>(0.0));
  for (double semitones : {-12.0, -7.0, 3.0, 7.0, 12.0}) {
    const double target = 440.0 * std::exp2(semitones / 12.0);
    const ShiftedTone shifted = ShiftA440HzSine<TypeParam>(PitchFor<TypeParam>(semitones));
    std::printf("%+3.0f semitones: strongest %.1f Hz (target %.1f), level %+.1f dB, side tones %.1f dB down\n",
                semitones, shifted.frequency, target, 20.0 * std::log10(shifted.amplitude / unshifted.amplitude),
                shifted.sideToneDistanceDb);
    EXPECT_NEAR(shifted.frequency, target, 2.0) << semitones << " semitones";
    EXPECT_GE(shifted.amplitude, 0.5 * unshifted.amplitude) << semitones << " semitones";
    EXPECT_GE(shifted.sideToneDistanceDb, 20.0) << semitones << " semitones";
  }
}

// Which bins an octave up uses must not hang on the last digit of the ratio.
TEST(FrameEngineOctaveUp, StaysOnTheOctaveWhicheverWayTheRatioRounds) {
  // The float pitch values nearest the octave give ratios from 1.9999998 to 2.0000002.
  const float exact = (2.0f - 0.25f) / 3.75f;
  const float twoBelow = std::nextafter(std::nextafter(exact, 0.0f), 0.0f);
  const float twoAbove = std::nextafter(std::nextafter(exact, 1.0f), 1.0f);
  bool below = false, above = false;
  for (float pitch : {twoBelow, exact, twoAbove}) {
    const float ratio = TazmolPolicy::PitchRatio(pitch);
    below |= ratio < 2.0f;
    above |= ratio > 2.0f;
    const ShiftedTone shifted = ShiftA440HzSine<TazmolPolicy>(pitch);
    EXPECT_NEAR(shifted.frequency, 880.0, 2.0) << "ratio " << ratio;
    EXPECT_GE(shifted.sideToneDistanceDb, 20.0) << "ratio " << ratio;
  }
  // Proves that the three values straddled a ratio of 2; had rounding put them all on one side,
  // the loop would have left the other untested.
  EXPECT_TRUE(below && above);
}

TEST(ShifterPolicies, OctaveRatiosMapBinsExactly) {
  EXPECT_EQ(LurvanePolicy::PitchRatio(0.5f), 1.0f);
  EXPECT_EQ(LurvanePolicy::PitchRatio(0.25f), 0.5f);
  const float octaveUp = LurvanePolicy::PitchRatio(0.75f);
  // 4097 is the bin count at N = 8192. A ratio slightly above 2 would turn k = 4 into just under
  // 2, which truncates to 1.
  for (int k = 0; k < 4097; ++k) {
    ASSERT_EQ(static_cast<int>(static_cast<float>(k) / octaveUp), k / 2) << k;
    ASSERT_EQ(static_cast<int>(static_cast<float>(k) / 0.5f), 2 * k) << k;
  }
  EXPECT_NEAR(TazmolPolicy::PitchRatio(0.2f), 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(TazmolPolicy::PitchRatio(0.25f), 1.1875f);
  EXPECT_FLOAT_EQ(TazmolPolicy::PitchRatio(0.5f), 2.125f);
  EXPECT_FLOAT_EQ(TazmolPolicy::PitchRatio(1.0f), 4.0f);
}

// The argument is the FFT order, not the length: 8 means 256 samples, 13 means 8192.
TEST(ShifterPolicies, GateScalesGrowWithTheFrameLength) {
  EXPECT_DOUBLE_EQ(LurvanePolicy::GateScale(8), 50.625);
  EXPECT_DOUBLE_EQ(LurvanePolicy::GateScale(10), 1500.625);
  EXPECT_DOUBLE_EQ(LurvanePolicy::GateScale(13), 17850.625);
  EXPECT_DOUBLE_EQ(TazmolPolicy::GateScale(8), 80.0);
  EXPECT_DOUBLE_EQ(TazmolPolicy::GateScale(13), 130.0);
}

// A NaN fails every ordered comparison and could slip through a plain min and max, so it is
// checked apart from the infinities.
TEST(ClampUnit, KeepsHostValuesInRange) {
  EXPECT_EQ(ClampUnit(std::nanf("")), 0.0f);
  EXPECT_EQ(ClampUnit(-3.0f), 0.0f);
  EXPECT_EQ(ClampUnit(7.0f), 1.0f);
  EXPECT_EQ(ClampUnit(INFINITY), 1.0f);
  EXPECT_EQ(ClampUnit(0.3f), 0.3f);
}

}  // namespace
}  // namespace spectral

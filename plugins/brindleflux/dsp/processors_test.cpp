// The envelope follower, the output filter and the pitch shifter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/brindleflux/dsp/envelope_follower.h"
#include "plugins/brindleflux/dsp/output_filter.h"
#include "plugins/brindleflux/dsp/pitch_shifter.h"
#include "plugins/brindleflux/dsp/speed_ratio.h"
#include "plugins/support/testing/signal_measure.h"

namespace brindleflux {
namespace {

constexpr double kRate = 44100;

TEST(BrindlefluxEnvFollower, AttacksAtOnceAndReleasesWithAHalfLifeOfASixteenthSecond) {
  BrindlefluxEnvFollower follower;
  EXPECT_EQ(follower.Process(-1), 1.0f);
  EXPECT_FLOAT_EQ(follower.Process(0), 0.99974853f);
  EXPECT_FLOAT_EQ(follower.Process(0), 0.99949712f);
  // Two releases are already done, so this brings the count to 2756, a quarter sample short of the
  // half-life. The input of 0.1 stays below the envelope throughout and so never triggers an
  // attack.
  for (int i = 2; i < 2756; ++i) follower.Process(0.1f);
  EXPECT_NEAR(follower.envelope(), 0.5f, 0.001f);
  EXPECT_FLOAT_EQ(follower.Process(0.7f), 0.7f);
}

std::vector<float> FilterImpulse(float nice, int count) {
  BrindlefluxIirPair filter;
  std::vector<float> out(count);
  for (int i = 0; i < count; ++i) out[i] = filter.Process(i == 0 ? 1.0f : 0.0f, nice);
  return out;
}

TEST(BrindlefluxIirPair, OffDelaysByFiveSamplesOnFiltersTheImpulse) {
  // 0.49 and 0.5 lie on either side of the switching threshold.
  const std::vector<float> off = FilterImpulse(0.49f, 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(off[i], i == 5 ? 1.0f : 0.0f) << i;

  const std::vector<float> on = FilterImpulse(0.5f, 9);
  // The first value is the product of the leading coefficients and the mix factor: 0.0141 * 0.25 *
  // 0.5012 = 0.00177. The third jumps because the input delayed by 2 samples arrives, adding 0.25
  // * 0.5012 = 0.125.
  const float expected[] = {0.00177f, 0.00629f, 0.13263f, -0.16501f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(on[i], expected[i], 5e-5) << i;
  // The impulse itself returns here after 8 samples, on top of about 0.018 from the recursive
  // sections.
  EXPECT_NEAR(on[8], 1.01814f, 5e-5);
}

TEST(BrindlefluxIirPair, GainIsAboutUnityOverTheVoiceBand) {
  struct Case {
    // At 30 Hz the paths add almost in phase: 0.25 * (1 + 1) + 1 = 1.5, or about 3.5 dB.
    double hertz, decibels, tolerance;
  } cases[] = {{30, 3.6, 0.4}, {1000, 0, 1.0}, {3000, 0, 3.0}, {15000, 0, 4.0}};
  for (const Case& c : cases) {
    BrindlefluxIirPair filter;
    const std::vector<float> in = plugintest::Sine(c.hertz, 1.0, 44100);
    std::vector<float> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) out[i] = filter.Process(in[i], 1);
    const double gain = 20 * std::log10(plugintest::ToneAmplitude(out, c.hertz, kRate));
    EXPECT_NEAR(gain, c.decibels, c.tolerance) << c.hertz;
  }
}

TEST(BrindlefluxHannTable, PitchValueSetsTheStep) {
  struct Case {
    float pitch;
    int step;
  } cases[] = {{0.5f, 1024}, {0.0f, -2816}, {1.0f, 16384}, {-1.0f, -4016}};
  for (const Case& c : cases) {
    BrindlefluxHannTable shifter(44100);
    shifter.Process(0, c.pitch);
    EXPECT_EQ(shifter.step(), c.step) << c.pitch;
  }
  BrindlefluxHannTable shifter(44100);
  // A NaN pitch reaches only the step and the taps, which are integers, and the audio ring stores
  // just the input. The next tick with a valid pitch must therefore be finite.
  shifter.Process(0, std::nanf(""));
  EXPECT_TRUE(std::isfinite(shifter.Process(1, 0.5f)));
}

// A sine comes out at 1.25 x ratio of its frequency (the taps run faster than the input); the
// two windowed taps add lines a few hertz apart around that frequency.
TEST(BrindlefluxHannTable, ShiftsASineByTheTapSpeed) {
  struct Case {
    float pitch;
    double factor;
  } cases[] = {{0.5f, 1.25}, {0.25f, 0.625}, {0.5f + 4.0f / 48, 1.25 * std::pow(2, 4.0 / 12)}};
  for (const Case& c : cases) {
    BrindlefluxHannTable shifter(44100);
    const std::vector<float> in = plugintest::Sine(400, 1.0, 44100 + 4096);
    std::vector<float> out;
    for (size_t i = 0; i < in.size(); ++i) {
      const float y = shifter.Process(in[i], c.pitch);
      // Drops the first 4096 samples, two lengths of the ring, so that its initial zeros don't
      // count in the measurement.
      if (i >= 4096) out.push_back(y);
    }
    // At pitch 0.5 a tap crosses its 2048-sample window in 8192 ticks, about 5.4 times a second;
    // the 8 Hz tolerance is wider than that spacing.
    EXPECT_NEAR(plugintest::DominantFrequency(out, 150, 1000, 1, kRate), 400 * c.factor, 8) << c.pitch;
  }
}

TEST(BrindlefluxSpeedRatio, QuarterToFourTimesWithUnityInTheMiddle) {
  EXPECT_FLOAT_EQ(BrindlefluxSpeedRatio(0), 0.25f);
  // Halfway between 0.25 and 1 in a straight line; an exponential curve would give 0.5 here.
  EXPECT_FLOAT_EQ(BrindlefluxSpeedRatio(0.25f), 0.625f);
  EXPECT_FLOAT_EQ(BrindlefluxSpeedRatio(0.5f), 1);
  EXPECT_FLOAT_EQ(BrindlefluxSpeedRatio(1), 4);
}

}  // namespace
}  // namespace brindleflux

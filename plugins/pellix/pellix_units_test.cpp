/*
 * Exercises the math helpers, the exponential scale, the filters and the shaper on their own,
 * without the engine. Expected values come from closed formulas or from the coefficients a filter
 * reports. Filter gains are measured over the second half of a sine run, after the start-up
 * transient has died down. The state-variable and bell filters get tones of amplitude 0.01 for
 * this; louder signals are kept for the boundedness checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "plugins/pellix/pellix_biquad.h"
#include "plugins/pellix/pellix_exp_scale.h"
#include "plugins/pellix/pellix_fast_math.h"
#include "plugins/pellix/pellix_resonant_filter.h"
#include "plugins/pellix/pellix_shaper.h"
#include "plugins/pellix/pellix_svf.h"
#include "plugins/pellix/pellix_test_reference.h"
#include "plugins/support/testing/signal_measure.h"

namespace pellix {
namespace {

using plugintest::Between;
using plugintest::Sine;
using plugintest::ToneAmplitude;
using test::ChamberlinBandGain;
using test::kPi;

TEST(PellixFastMath, FloorPowerClipAndFlush) {
  struct FloorCase {
    float x;
    int floor;
  };
  // The negative cases matter most: a plain cast to int would turn -0.5 into 0 and -2.25 into -2.
  for (const FloorCase c : {FloorCase{2.0f, 2}, {2.5f, 2}, {-0.5f, -1}, {-2.25f, -3}, {0.999f, 0}, {7.0f, 7}})
    EXPECT_EQ(FastFloor(c.x), c.floor) << c.x;
  // Whole exponents must come out exact, hence the comparison without tolerance.
  for (int whole = -3; whole <= 6; ++whole) EXPECT_EQ(FastPow2(float(whole)), std::ldexp(1.0f, whole)) << whole;
  // Between whole powers the quadratic stays within 1 % of the true value.
  for (float x = 0.05f; x < 3.0f; x += 0.1f) EXPECT_NEAR(FastPow2(x), std::exp2(x), 0.01 * std::exp2(x));
  EXPECT_EQ(ClipAbove(0.25f, 0.3f), 0.25f);
  EXPECT_EQ(ClipAbove(0.25f, 0.1f), 0.1f);
  // The limit is the first argument and works upwards only, so a negative value passes unchanged.
  EXPECT_EQ(ClipAbove(2.0f, -5.0f), -5.0f);
  // The denormal flush leaves exact zeros where tiny values were, and ordinary values alone.
  for (const float tiny : {0.0f, 1e-30f, -3e-26f, 1e-40f}) EXPECT_EQ(Flush(tiny), 0.0f) << tiny;
  // The threshold must lie between 3e-26 and 1e-6: it is well above the denormal range, yet far
  // below audible levels.
  for (const float plain : {0.3f, -0.7f, 1e-6f}) EXPECT_EQ(Flush(plain), plain) << plain;
}

TEST(PellixExpScale, MapsExponentiallyAndClampsBothEnds) {
  PellixExpScale scale(38.0f, 17640.0f, 0.9166667f);
  // Value gives the mapping of the position passed as the third constructor argument.
  EXPECT_NEAR(scale.Value(), 38.0 * std::pow(17640.0 / 38.0, 0.9166667), 0.05);
  EXPECT_NEAR(scale.Map(0.0f), 38.0f, 1e-3);
  EXPECT_NEAR(scale.Map(1.0f), 17640.0f, 0.05);
  // Halfway along an exponential range lies the geometric mean, here about 819 Hz, and not the
  // arithmetic one.
  EXPECT_NEAR(scale.Map(0.5f), std::sqrt(38.0 * 17640.0), 0.05);
  EXPECT_EQ(scale.Map(-1.0f), 38.0f);
  EXPECT_EQ(scale.Map(2.0f), 17640.0f);
  // A minimum of zero cannot be a logarithmic range: it becomes 1.
  PellixExpScale fromZero(0.0f, 100.0f, 0.0f);
  // Position 0 returns the minimum itself and so reveals the replacement.
  EXPECT_NEAR(fromZero.Value(), 1.0f, 1e-6);
}

TEST(PellixSvf, BandPassMatchesTheLinearChamberlinFilterAtLowLevel) {
  const double rate = 44100.0;
  // At q 0.25 the square, 0.0625, is raised to the floor of 0.15 and gives a damping near 0.76;
  // the other two stay above the floor, with about 0.42 and 0.10.
  for (const float q : {0.25f, 0.625f, 0.9f}) {
    PellixSvf filter;
    filter.SetCoefficients(1000.0f, q, float(rate));
    // The divisor 2 * rate reflects that the filter resonates at half the given frequency, so 1000
    // Hz here means a peak near 500 Hz.
    const double f = 2.0 * std::sin(kPi * 1000.0 / (2.0 * rate));
    EXPECT_NEAR(filter.FrequencyCoefficient(), f, 1e-6);
    EXPECT_NEAR(filter.Damping(), 2.0 * (1.0 - std::pow(std::max(double(q) * q, 0.15), 0.25)), 1e-5);
    for (const double tone : {200.0, 1000.0, 5000.0}) {
      // A copy takes over the coefficients with a still silent state, so one tone leaves nothing
      // behind for the next.
      PellixSvf run = filter;
      const auto input = Sine(tone, 0.01, 22050);
      std::vector<float> band(input.size()), low(input.size()), high(input.size());
      for (std::size_t i = 0; i < input.size(); ++i) {
        run.Tick(input[i]);
        band[i] = run.Band();
        low[i] = run.Low();
        high[i] = run.High();
      }
      const double expected =
          0.01 * ChamberlinBandGain(filter.FrequencyCoefficient(), filter.Damping(), 2.0 * kPi * tone / rate);
      // The reference is linear while the filter has a cubic term; at this low level the
      // difference fits within 2 %.
      EXPECT_NEAR(ToneAmplitude(Between(band, 11025, 22050), tone), expected, 0.02 * expected + 1e-6)
          << "q " << q << " tone " << tone;
      // The high-pass and low-pass outputs split the spectrum at the cutoff.
      const double lowLevel = ToneAmplitude(Between(low, 11025, 22050), tone);
      const double highLevel = ToneAmplitude(Between(high, 11025, 22050), tone);
      // The tones at 200 and 5000 Hz lie clearly on either side of the resonance; the one at 1000
      // Hz is left out of this comparison.
      if (tone < 1000.0) {
        EXPECT_GT(lowLevel, highLevel);
      } else if (tone > 1000.0) {
        EXPECT_LT(lowLevel, highLevel);
      }
    }
  }
}

TEST(PellixSvf, StaysBoundedAtTheEdgesOfItsRange) {
  // Above a quarter of the sample rate the frequency coefficient holds at sqrt(2).
  PellixSvf fast;
  // 30000 / 88200 is about 0.34 and is clipped to 0.25, which gives 2 * sin(pi / 4).
  fast.SetCoefficients(30000.0f, 0.5f, 44100.0f);
  EXPECT_NEAR(fast.FrequencyCoefficient(), std::sqrt(2.0), 1e-6);
  // q = 1 removes all damping; the band limit and the cubic term must hold it.
  PellixSvf ringing;
  ringing.SetCoefficients(2000.0f, 1.0f, 44100.0f);
  EXPECT_EQ(ringing.Damping(), 0.0f);
  const auto loud = Sine(2000.0, 1.0, 44100);
  for (PellixSvf* filter : {&fast, &ringing}) {
    double peak = 0.0;
    for (float x : loud) {
      filter->Tick(x);
      peak = std::max({peak, std::fabs(double(filter->Low())), std::fabs(double(filter->Band())),
                       std::fabs(double(filter->High())), std::fabs(double(filter->Notch()))});
    }
    EXPECT_TRUE(std::isfinite(peak));
    // A generous ceiling that tells bounded ringing from runaway growth; it is no expected level.
    EXPECT_LT(peak, 100.0);
  }
}

TEST(PellixShaper, StaticModes) {
  struct Case {
    int mode;
    float y, z, input, output;
    const char* what;
  };
  const float limit = PellixShaper::kOutputLimit;
  // Worked gain case: y 0.1 and z 0.5 give b = 0.974 and a = 0.6, so an input of 0.5 comes out
  // near 0.271. In the fold case z 0.1 makes x half the input; clamping 3 to 1 gives x = 0.5 and
  // thus 0.5 * sin(10).
  const Case cases[] = {
      {11, 0.0f, 0.0f, -0.3f, 0.3f, "rectifier with a = 0 is full-wave"},
      {11, 0.0f, 0.0f, 0.3f, 0.3f, "rectifier keeps positive input"},
      {11, 1.0f, 0.0f, -0.2f, -0.2f, "rectifier passes what lies above a = -0.5"},
      {11, 1.0f, 0.0f, -0.8f, 0.3f, "rectifier reflects what lies below a, as a - input"},
      {12, 0.1f, 0.5f, 0.5f, float(2 * 0.5 * 0.9740909 * (1 / (0.36 * 0.6) + 0.005) * 0.06), "gain"},
      {12, 0.1f, 1.6f, 0.5f, float(2 * 0.5 * 0.9740909 * (1 / (0.36 * -0.5) + 0.005) * 0.06), "a < 0 inverts"},
      {12, 1.0f, 0.5f, 0.9f, limit, "beyond +1 lands on the limit"},
      {12, 1.0f, 1.6f, 0.9f, -limit, "beyond -1 lands on the negative limit"},
      {12, 1.0f, 1.1f, 0.2f, limit, "a = 0 gives the clip level of the input's sign"},
      {12, 1.0f, 1.1f, -0.2f, -limit, "a = 0, negative input"},
      {12, 1.0f, 1.1f, 0.0f, 0.0f, "a = 0, silence stays silence"},
      {5, 0.0f, 0.1f, 3.0f, float(0.5 * std::sin(10.0)), "input beyond 1 is clamped before the fold"},
  };
  for (const Case& c : cases) {
    // A new shaper per case keeps the smoothing memory and the divider toggle from carrying over.
    PellixShaper shaper;
    shaper.Setup(c.mode, c.y, c.z);
    shaper.Process(c.input);
    EXPECT_TRUE(std::isfinite(shaper.Output())) << c.what;
    EXPECT_NEAR(shaper.Output(), c.output, 1e-5) << c.what;
  }
}

TEST(PellixShaper, OctaveDividerHalvesThePitch) {
  PellixShaper shaper;
  shaper.Setup(4, 0.0f, 0.2f);                // x = input
  const double rate = 44100.0, tone = 441.0;  // 100 samples per period
  const auto input = Sine(tone, 0.8, 8820);
  std::vector<float> output;
  for (float x : input) {
    shaper.Process(x);
    output.push_back(shaper.Output());
  }
  // |x| on one period, -|x| on the next: the fundamental drops an octave.
  EXPECT_GT(ToneAmplitude(output, tone / 2, rate), 0.3);
  for (std::size_t i = 200; i < 300; ++i) EXPECT_NEAR(std::fabs(output[i]), std::fabs(output[i + 100]), 1e-5);
  // Sample 225 is a quarter period in, at the crest of the sine, and 325 is the crest of the next
  // period; with opposite signs they cancel.
  EXPECT_NEAR(output[225] + output[325], 0.0f, 1e-5);
}

TEST(PellixShaper, SmoothedGainGlidesTowardsItsTarget) {
  PellixShaper shaper;
  shaper.Setup(13, 0.5f, 0.8f);  // target 0.8 * (0.81 - 0.25) = 0.448
  // The memory closes 1 % of the gap per sample, so after 2000 samples about 2e-9 of it is left. A
  // constant input of 1 makes the output equal to the gain.
  for (int i = 0; i < 2000; ++i) shaper.Process(1.0f);
  EXPECT_NEAR(shaper.Output(), 0.448f, 1e-4);
  // 0.8 * (0.81 - 1) is -0.152 before the floor. Setup keeps the memory, so the fade starts from
  // the 0.448 reached above.
  shaper.Setup(13, 1.0f, 0.8f);  // negative target is raised to 0: fades out
  for (int i = 0; i < 2000; ++i) shaper.Process(1.0f);
  EXPECT_NEAR(shaper.Output(), 0.0f, 1e-4);
}

TEST(PellixBiquad, BellGainAtCentreAndOutside) {
  PellixBiquad bell;
  bell.Reset();
  bell.SetFrequency(0.1f);  // centre at (0.1 * 0.96 + 0.01) of Nyquist
  bell.SetBandwidth(0.02f);
  bell.SetDepth(0.3f);
  bell.ComputeCoefficients(0.22f);
  const double centre = (0.1 * 0.96 + 0.01) * 22050.0;
  const auto atCentre = Sine(centre, 0.01, 44100);
  // The centre is about 2337 Hz, so eight times that is about 18.7 kHz, far from the bell yet
  // still below Nyquist.
  const auto far = Sine(centre * 8, 0.01, 44100);
  std::vector<float> outCentre, outFar;
  for (float x : atCentre) outCentre.push_back(bell.Process(x));
  // This clears the history between the two tones; the far tone still relies on the coefficients
  // computed above.
  bell.Reset();
  for (float x : far) outFar.push_back(bell.Process(x));
  // The expected peak is 0.7 / 0.31, about 2.26 times the base gain of 0.22; far from the centre
  // the base gain alone remains.
  EXPECT_NEAR(ToneAmplitude(Between(outCentre, 22050, 44100), centre), 0.01 * 0.22 * 0.7 / 0.31,
              0.01 * 0.22 * 0.7 / 0.31 * 0.03);
  EXPECT_NEAR(ToneAmplitude(Between(outFar, 22050, 44100), centre * 8), 0.01 * 0.22, 0.01 * 0.22 * 0.05);
  // Without coefficients the filter is silent.
  PellixBiquad fresh;
  fresh.Reset();
  EXPECT_EQ(fresh.Process(1.0f), 0.0f);
}

TEST(PellixResonantFilter, LowPassWithResonanceAndReset) {
  PellixResonantFilter filter;
  filter.Reset();
  filter.SetCutoff(0.05f);  // theta = 0.143 pi: a corner near 3.2 kHz
  filter.SetResonance(0.5f);
  auto run = [&](double tone) {
    // Reset keeps cutoff and resonance, so both tones meet the same filter from a silent start.
    filter.Reset();
    std::vector<float> out;
    for (float x : Sine(tone, 0.1, 22050)) out.push_back(filter.Process(x));
    return ToneAmplitude(Between(out, 11025, 22050), tone) / 0.1;
  };
  // The gain at zero frequency is the sum of the input coefficients over 1 plus the sum of the
  // output ones, about 1.44 with these settings. Coefficients 3 and 8 are zero and can be left
  // out.
  double dcNumerator = 0, dcDenominator = 1;
  for (int i : {0, 1, 2, 4, 5}) dcNumerator += filter.Coefficient(i);
  for (int i : {6, 7, 9, 10}) dcDenominator += filter.Coefficient(i);
  // 50 Hz is low enough to stand in for zero frequency within the tolerance.
  EXPECT_NEAR(run(50.0), dcNumerator / dcDenominator, 0.05);
  EXPECT_LT(run(15000.0), 0.1 * run(50.0));
  filter.Reset();
  // Any history left after Reset would show up here, since the input adds nothing.
  EXPECT_EQ(filter.Process(0.0f), 0.0f);
  // Full-scale noise at the strongest resonance stays bounded.
  filter.SetCutoff(0.9f);
  filter.SetResonance(1.0f);
  unsigned seed = 1;
  double peak = 0;
  for (int i = 0; i < 44100; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits of the wrapping generator, divided by 2^23, span 0 to just under 2;
    // subtracting 1 centres them on zero.
    peak = std::max(peak, std::fabs(double(filter.Process(float(seed >> 8) / float(1 << 23) - 1.0f))));
  }
  EXPECT_LT(peak, 20.0);
}

}  // namespace
}  // namespace pellix

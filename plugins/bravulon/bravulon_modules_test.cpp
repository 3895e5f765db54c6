/*
 * These tests check the module's filter and frequency curve through their public functions,
 * comparing results with known response gains, curve values and stored fields. Filters are made by
 * MakeFilter from a reset state, and FilterFactory wraps a copy of one so that its gain can be
 * measured at a chosen frequency. The sample rate is shared by the whole process, so the fixture
 * puts it back after each test. Several expected values depend on that 44100 Hz starting point.
 */
#include "plugins/bravulon/bravulon_modules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "plugins/support/testing/signal_measure.h"

namespace bravulon {
namespace {

// The sample rate is module-wide: every test leaves it as it found it.
class BravulonModules : public testing::Test {
 protected:
  // TearDown runs even when an ASSERT ends a test early, so a leftover 48000 cannot shift the
  // filters of the next test.
  void TearDown() override { BravulonModuleSetGlobal(kGlobalSampleRate, 44100.0f); }
};

// Reset must come first: the struct has no initialisers, and Set compares the new value with the
// stored one.
BravulonBiquad MakeFilter(float type, float frequency, float q) {
  BravulonBiquad filter;
  BravulonBiquadReset(&filter);
  BravulonBiquadSet(&filter, kBiquadType, type);
  BravulonBiquadSet(&filter, kBiquadFrequency, frequency);
  BravulonBiquadSet(&filter, kBiquadQ, q);
  return filter;
}

// Each call of the factory copies the prototype, so every measurement starts from the same history
// and leaves the caller's filter alone. The shared pointer lets copies of the returned processor
// go on with one common history.
plugintest::ProcessorFactory FilterFactory(BravulonBiquad prototype) {
  return [prototype] {
    auto filter = std::make_shared<BravulonBiquad>(prototype);
    return [filter](std::span<const float> in, std::span<float> out) {
      for (std::size_t i = 0; i < in.size(); ++i) out[i] = BravulonBiquadProcess(filter.get(), in[i]);
    };
  };
}

TEST_F(BravulonModules, ExponentialCurveRunsFrom200To3700Hz) {
  BravulonCurveTable curve;
  BravulonCurveTableInit(&curve, 1024);
  BravulonCurveTableBuild(&curve, kCurveExponential, 200.0f, 3700.0f);
  struct Case {
    float x, hz;
  };
  // The curve is 200 * 18.5^x, as 3700 / 200 = 18.5; at x = 0.5 that is 200 * 4.30116 = 860.233.
  // The last three cases check the limits and NaN.
  const Case cases[] = {{0.0f, 200.0f},  {0.25f, 414.785f}, {0.5f, 860.233f}, {0.75f, 1784.06f},
                        {1.0f, 3700.0f}, {-3.0f, 200.0f},   {7.0f, 3700.0f},  {NAN, 200.0f}};
  for (const Case& c : cases) EXPECT_NEAR(BravulonCurveTableLookup(&curve, c.x), c.hz, 0.01) << c.x;
  // The extra entry 1024 repeats entry 1023, so interpolation at the top gives exactly the stored
  // value.
  EXPECT_EQ(BravulonCurveTableLookup(&curve, 1.0f), curve.block[1023]);
  EXPECT_EQ(curve.block[1024], curve.block[1023]);
  BravulonCurveTableFree(&curve);
  EXPECT_EQ(BravulonCurveTableLookup(&curve, 0.5f), 0.0f);
}

// The cookbook responses at their corner: low-pass, high-pass and band-pass have gain Q
// there, the notch none; far below and above each passes or blocks as its kind says.
TEST_F(BravulonModules, EachTypeShapesTheSpectrumAroundItsCorner) {
  struct Case {
    float type;
    double atCorner, below, above;  // expected gains at f0, f0 / 8, 8 x f0
  };
  // The 0.15 tolerance has to cover the band-pass skirts: with Q 2.5 the analog response at f0 / 8
  // is still about 0.127, not 0.
  const double q = 2.5, f0 = 1000.0;
  const Case cases[] = {
      {kLowPass, q, 1.0, 0.0},
      {kHighPass, q, 0.0, 1.0},
      {kBandPass, q, 0.0, 0.0},
      {kNotch, 0.0, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const auto factory = FilterFactory(MakeFilter(c.type, f0, q));
    EXPECT_NEAR(plugintest::GainAt(factory, f0), c.atCorner, 0.03 * q);
    EXPECT_NEAR(plugintest::GainAt(factory, f0 / 8), c.below, 0.15);
    EXPECT_NEAR(plugintest::GainAt(factory, f0 * 8), c.above, 0.15);
  }
}

TEST_F(BravulonModules, EqualSettingsDoNotRecompute) {
  BravulonBiquad filter = MakeFilter(kLowPass, 1000.0f, 2.0f);
  const float omega44k = filter.omega;
  BravulonModuleSetGlobal(kGlobalSampleRate, 48000.0f);
  // Both values are already stored, so the new rate must not show yet. The Q change below is a
  // real one and recomputes, scaling omega by 44100 / 48000 = 0.91875.
  BravulonBiquadSet(&filter, kBiquadFrequency, 1000.0f);
  BravulonBiquadSet(&filter, kBiquadType, 0.0f);
  EXPECT_EQ(filter.omega, omega44k);  // still the 44100 Hz coefficients
  BravulonBiquadSet(&filter, kBiquadQ, 3.0f);
  EXPECT_NEAR(filter.omega, omega44k * 44100.0 / 48000.0, 1e-6);
}

TEST_F(BravulonModules, TypeValuesTruncateTowardZeroAndUnbuiltOnesAreIgnored) {
  struct Case {
    float value;
    std::int32_t type;
  };
  // Each filter starts as a high-pass, so an ignored value shows up as kHighPass. 2.9 truncates to
  // 2 and -0.5 to 0, while 4, -1 and NaN must leave the type alone.
  const Case cases[] = {{2.9f, kBandPass}, {-0.5f, kLowPass},  {3.0f, kNotch},
                        {4.0f, kHighPass}, {-1.0f, kHighPass}, {NAN, kHighPass}};
  for (const Case& c : cases) {
    BravulonBiquad filter = MakeFilter(kHighPass, 1000.0f, 1.0f);
    BravulonBiquadSet(&filter, kBiquadType, c.value);
    EXPECT_EQ(filter.type, c.type) << c.value;
  }
}

// Settings the effect never sends but a broken value could: none may turn the filter's
// output into NaN or let it grow without bound.
TEST_F(BravulonModules, OutOfRangeSettingsKeepTheFilterFiniteAndStable) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::int32_t identifier;
    float value;
  };
  const Case cases[] = {
      {kBiquadQ, 0.0f},         {kBiquadQ, -2.0f},          {kBiquadQ, NAN},         {kBiquadQ, inf},
      {kBiquadFrequency, 0.0f}, {kBiquadFrequency, -50.0f}, {kBiquadFrequency, NAN}, {kBiquadFrequency, 30000.0f},
      {kBiquadBandwidth, 0.0f}, {kBiquadBandwidth, NAN},    {kBiquadFrequency, inf}};
  const auto noise = plugintest::Noise(44100, 9);
  for (float type : {0.0f, 1.0f, 2.0f, 3.0f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << type << " " << c.identifier << " " << c.value);
      // A new valid filter for each case keeps the effect of one bad setting apart from the
      // others. 30000 Hz is above half the 44100 Hz rate.
      BravulonBiquad filter = MakeFilter(type, 1000.0f, 2.0f);
      BravulonBiquadSet(&filter, c.identifier, c.value);
      std::vector<float> out(noise.size());
      for (std::size_t i = 0; i < noise.size(); ++i) out[i] = BravulonBiquadProcess(&filter, noise[i]);
      // The finite check comes first and ends the test, because a NaN would make the peak
      // comparison below meaningless.
      ASSERT_TRUE(plugintest::AllFinite(out));
      EXPECT_LT(plugintest::PeakMagnitude(out), 1e4);
    }
  }
}

TEST_F(BravulonModules, UnusableSampleRatesAreRefused) {
  // 48000 differs from the usual 44100, so falling back to a default would fail the test just as
  // accepting a bad rate would.
  BravulonModuleSetGlobal(kGlobalSampleRate, 48000.0f);
  for (float rate : {0.0f, -44100.0f, NAN, std::numeric_limits<float>::infinity()})
    BravulonModuleSetGlobal(kGlobalSampleRate, rate);
  BravulonModuleSetGlobal(7, 8000.0f);
  EXPECT_EQ(BravulonModuleSampleRate(), 48000.0f);
}

TEST_F(BravulonModules, ResetMakesA1000HzLowPassAndClearKeepsTheSettings) {
  BravulonBiquad filter;
  BravulonBiquadReset(&filter);
  EXPECT_EQ(filter.type, kLowPass);
  EXPECT_EQ(filter.frequency, 1000.0f);
  EXPECT_NEAR(plugintest::GainAt(FilterFactory(filter), 1000.0), 1.0, 0.02);
  // Fills the history with non-zero samples so that Clear has something to remove; b0 then shows
  // that the coefficients survive.
  for (int i = 0; i < 10; ++i) BravulonBiquadProcess(&filter, 1.0f);
  const float b0 = filter.b0;
  BravulonBiquadClear(&filter);
  EXPECT_EQ(filter.y1, 0.0f);
  EXPECT_EQ(filter.x1, 0.0f);
  EXPECT_EQ(filter.lastOutput, 0.0f);
  EXPECT_EQ(filter.b0, b0);
}

}  // namespace
}  // namespace bravulon

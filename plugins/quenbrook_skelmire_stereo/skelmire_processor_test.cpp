#include "plugins/quenbrook_skelmire_stereo/skelmire_processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "plugins/support/testing/signal_measure.h"

namespace skelmire {
namespace {

constexpr float kRate = 44100.0f;

struct Output {
  std::vector<float> left, right;
};

Output ProcessBlock(SkelmireProcessor& processor, const SkelmireParameters& p, const std::vector<float>& left,
                    const std::vector<float>& right, ProcessForm form = ProcessForm::Replacing, float preset = 0.0f,
                    float rate = kRate) {
  Output out{std::vector<float>(left.size(), preset), std::vector<float>(left.size(), preset)};
  processor.Process(p, rate, left.data(), right.data(), out.left.data(), out.right.data(),
                    static_cast<std::int32_t>(left.size()), form);
  return out;
}

TEST(SkelmireProcessor, NoMixPassesTheDrySignal) {
  SkelmireProcessor processor(kRate);
  const SkelmireParameters p{0.9f, 0.3f, 1.0f, 1.0f, 0.7f, 1.0f, 0.4f, 0.0f};
  const auto left = plugintest::Noise(3000, 1), right = plugintest::Noise(3000, 2);
  const Output out = ProcessBlock(processor, p, left, right);
  for (std::size_t n = 0; n < left.size(); ++n) {
    // Filter and comb shares of the dry signal add up to it within rounding.
    ASSERT_FLOAT_EQ(out.left[n], left[n] + 1e-11f);
    ASSERT_FLOAT_EQ(out.right[n], right[n] + 1e-11f);
  }
}

TEST(SkelmireProcessor, ChaosMapStepsOnTheFirstSampleAndThenEachPeriod) {
  struct Case {
    float p1;
    float firstValue;
  };
  for (const Case& c : {Case{1.0f, 0.5f * 3.9999001f * 0.5f}, Case{0.0f, 0.5f * 3.953f * 0.5f}}) {
    SkelmireProcessor processor(kRate);
    const SkelmireParameters p{1.0f, c.p1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.8f};
    const std::vector<float> one(1, 0.0f);
    ProcessBlock(processor, p, one, one);
    EXPECT_FLOAT_EQ(processor.Chaos(), c.firstValue);
    // p0 = 1 gives a period of 0.01 s: the map steps every 441 samples.
    std::vector<int> stepsAt{0};
    for (int n = 1; n < 2000; ++n) {
      const float before = processor.Chaos();
      ProcessBlock(processor, p, one, one);
      if (processor.Chaos() != before) stepsAt.push_back(n);
    }
    EXPECT_EQ(stepsAt, (std::vector<int>{0, 441, 882, 1323, 1764}));
  }
}

// A rate below 0 (or a broken sample rate) makes the period not a number; the counter
// must restart rather than count on towards overflow.
TEST(SkelmireProcessor, UndefinedPeriodRestartsTheStepCounter) {
  for (auto [p0, rate] : {std::pair{-1.0f, kRate}, std::pair{0.5f, NAN}}) {
    SkelmireProcessor processor(kRate);
    const SkelmireParameters p{p0, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f};
    const std::vector<float> block(64, 0.1f);
    for (int i = 0; i < 10; ++i) {
      ProcessBlock(processor, p, block, block, ProcessForm::Replacing, 0.0f, rate);
      ASSERT_LE(processor.StepCounter(), 1);
    }
  }
}

// A fresh processor with one fixed chaos step and a fast smoother: the filter's centre
// stays put at Min^2 x 2900 + 10 Hz.
TEST(SkelmireProcessor, FilterPathPeaksAtTheMinFrequency) {
  const SkelmireParameters p{0.0f, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 1.0f};
  const plugintest::ProcessorFactory factory = [p] {
    auto processor = std::make_shared<SkelmireProcessor>(kRate);
    return [processor, p](std::span<const float> in, std::span<float> out) {
      const std::vector<float> input(in.begin(), in.end());
      const Output result = ProcessBlock(*processor, p, input, input);
      std::copy(result.left.begin(), result.left.end(), out.begin());
    };
  };
  EXPECT_NEAR(plugintest::PeakGainFrequency(factory, 300.0, 2000.0), 735.0, 735.0 * 0.02);
}

TEST(SkelmireProcessor, AddingFormAddsAndResonatesMoreThanReplacing) {
  const SkelmireParameters p{0.0f, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 1.0f};
  const auto tone = plugintest::Sine(735.0, 0.1, 8192);
  SkelmireProcessor adding(kRate), replacing(kRate);
  const Output added = ProcessBlock(adding, p, tone, tone, ProcessForm::Adding, 0.5f);
  const Output written = ProcessBlock(replacing, p, tone, tone, ProcessForm::Replacing);
  std::vector<float> addedPart(added.left);
  for (float& sample : addedPart) sample -= 0.5f;
  const auto tail = [](const std::vector<float>& v) { return std::span(v).last(4096); };
  EXPECT_GT(plugintest::ToneAmplitude(tail(addedPart), 735.0),
            5.0 * plugintest::ToneAmplitude(tail(written.left), 735.0));
}

// The comb alone (Type 1, full Mix, so no dry share): with the chaos held at its first
// step, an impulse comes back after m^2 x Max^2 x 0.00252 x rate samples on the left and
// 0.00253 x ... on the right; the feedback enters the line one sample later, so each
// further pass takes one sample more and comes back weaker by ResoGain x the form's
// feedback factor. Linear interpolation keeps each echo's centre of gravity at its
// fractional delay.
TEST(SkelmireProcessor, CombPathEchoesAtTheSweptDelay) {
  struct Case {
    ProcessForm form;
    float feedbackFactor;
  };
  for (const Case& c : {Case{ProcessForm::Replacing, 0.83f}, Case{ProcessForm::Adding, 0.89f}}) {
    SCOPED_TRACE(c.feedbackFactor);
    const SkelmireParameters p{0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f};
    SkelmireProcessor processor(kRate);
    const std::vector<float> settle(20000, 0.0f);  // the smoother reaches the first step
    ProcessBlock(processor, p, settle, settle, c.form);
    std::vector<float> impulse(600, 0.0f);
    impulse[0] = 1.0f;
    const Output out = ProcessBlock(processor, p, impulse, impulse, c.form);

    const double m = 0.5 * 3.9999001 * 0.5;  // chaos target after the first step
    const double gain = (m + 1.0) * 0.5;     // input gain at full Mix
    struct Echo {
      double sum, centre;
    };
    const auto echo = [](const std::vector<float>& y, double around) {
      Echo e{0.0, 0.0};
      for (auto n = static_cast<std::size_t>(around) - 3; n <= static_cast<std::size_t>(around) + 3; ++n)
        e.sum += y[n], e.centre += static_cast<double>(n) * y[n];
      e.centre /= e.sum;
      return e;
    };
    const double delays[] = {m * m * kRate * 0.00252, m * m * kRate * 0.00253};
    const std::vector<float>* channels[] = {&out.left, &out.right};
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(side);
      const Echo first = echo(*channels[side], delays[side]);
      const Echo second = echo(*channels[side], 2.0 * delays[side] + 1.0);
      EXPECT_NEAR(first.centre, delays[side], 0.01);
      EXPECT_NEAR(first.sum, gain, 1e-4);
      EXPECT_NEAR(second.centre, 2.0 * delays[side] + 1.0, 0.01);
      EXPECT_NEAR(second.sum, gain * 0.5 * c.feedbackFactor, 1e-4);
    }
  }
}

// Corners of the parameter space that push the filter or the combs hardest: the swept
// filter high with no resonance term, and a rate raised after construction (the comb
// delays then exceed the lines' capacity).
TEST(SkelmireProcessor, ExtremeSettingsStayFiniteAndBounded) {
  struct Case {
    SkelmireParameters p;
    float rate;
  };
  const Case cases[] = {
      {{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f}, kRate},
      {{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.5f, 0.5f}, kRate},
      {{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 96000.0f},
  };
  const auto noise = plugintest::Noise(96000, 4);
  for (const Case& c : cases) {
    for (ProcessForm form : {ProcessForm::Adding, ProcessForm::Replacing}) {
      SkelmireProcessor processor(kRate);
      const Output out = ProcessBlock(processor, c.p, noise, noise, form, 0.0f, c.rate);
      EXPECT_TRUE(plugintest::AllFinite(out.left));
      EXPECT_LT(plugintest::PeakMagnitude(out.left), 50.0);
      EXPECT_LT(plugintest::PeakMagnitude(out.right), 50.0);
      EXPECT_EQ(processor.LeftLine().Length(), 221);
    }
  }
}

}  // namespace
}  // namespace skelmire

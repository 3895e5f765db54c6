/*
 * Checks the filter kernel through its plain functions in both modes: parameter limits and
 * scaling, which state survives later calls, echo timing, output bounds and frequency response.
 * Each test allocates a zero-filled state, passes parameters with Set, then feeds noise through
 * RunKernel or gives the measuring helpers a factory that does the same. The state carries its
 * history from block to block, so runs that are compared with each other start from separate
 * states. Set has to come before the first block, with the same mode.
 */
#include "plugins/tarnwickeditor/tarnwick_dsp.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "plugins/support/testing/signal_measure.h"

namespace tarnwick {
namespace {

// The state comes from calloc as raw bytes, so it must go back through free; unique_ptr's default
// delete would not match that allocation.
struct FreeDeleter {
  void operator()(TarnwickDspState* s) const { std::free(s); }
};
using StatePtr = std::unique_ptr<TarnwickDspState, FreeDeleter>;

StatePtr NewState() { return StatePtr(static_cast<TarnwickDspState*>(std::calloc(1, TarnwickDspStateSize()))); }

// Parameters in the kernel's argument order: p0..p6, attack (p8), release (p9).
struct Params {
  // The defaults equal a new TarnwickProgram's values without the mode, p7. Brace lists in the
  // tests fill these members by position, so reordering them would silently change what is tested.
  float cutoff = 0.51f, resonance = 0.91f, envelopeAmount = 0.91f, drive = 0.0f, delayAmount = 0.21f, time = 0.456f,
        feedback = 0.0f, attack = 0.35f, release = 0.39f;
};

// A is the low-pass kernel and B the band-pass one, the pair TarnwickEffect picks between by live
// value 7.
enum class Mode { A, B };

void Set(Mode mode, const Params& p, TarnwickDspState* s) {
  (mode == Mode::A ? TarnwickDspSetParamsA : TarnwickDspSetParamsB)(
      p.cutoff, p.resonance, p.envelopeAmount, p.drive, p.delayAmount, p.time, p.feedback, p.attack, p.release, s);
}

// Runs a mono block through the kernel (input 1 silent); returns both outputs.
std::array<std::vector<float>, 2> RunKernel(Mode mode, TarnwickDspState* s, const std::vector<float>& in,
                                            bool replacing = true, float preset = 0.0f) {
  const std::vector<float> silent(in.size(), 0.0f);
  // Starting both outputs at preset tells adding from overwriting: with 0.25 the accumulating form
  // leaves 0.25 plus the signal.
  std::array<std::vector<float>, 2> out{std::vector<float>(in.size(), preset), std::vector<float>(in.size(), preset)};
  const auto frames = static_cast<std::int32_t>(in.size());
  if (mode == Mode::A)
    (replacing ? TarnwickDspProcessReplacingA : TarnwickDspProcessA)(in.data(), silent.data(), out[0].data(),
                                                                     out[1].data(), frames, s);
  else
    (replacing ? TarnwickDspProcessReplacingB : TarnwickDspProcessB)(in.data(), silent.data(), out[0].data(),
                                                                     out[1].data(), frames, s);
  return out;
}

plugintest::ProcessorFactory KernelFactory(Mode mode, Params p) {
  return [mode, p] {
    // Shared ownership keeps the inner lambda copyable, and copies continue one state; a captured
    // unique_ptr would make it move-only.
    auto state = std::shared_ptr<TarnwickDspState>(NewState().release(), FreeDeleter{});
    Set(mode, p, state.get());
    return [mode, state](std::span<const float> in, std::span<float> out) {
      const auto result = RunKernel(mode, state.get(), std::vector<float>(in.begin(), in.end()));
      std::copy(result[0].begin(), result[0].end(), out.begin());
    };
  };
}

TEST(TarnwickDsp, ParametersAreLimitedAndMappedPerMode) {
  struct Case {
    Mode mode;
    float in;      // given to every parameter
    float cutoff;  // expected
    float resonance;
    std::int32_t delayLength;
  };
  // In mode A an input of 0.5 becomes cutoff 0.4 and resonance 1.656; in mode B both stay 0.5. The
  // delay length is 26460 in either mode, half of the 52920 at full scale.
  const Case cases[] = {
      {Mode::A, 1.5f, 0.8f, 2.208f, 52920}, {Mode::A, -0.2f, 0.0f, 0.0f, 0},
      {Mode::A, NAN, 0.0f, 0.0f, 0},        {Mode::A, 0.5f, 0.4f, 0.75f * 2.208f, 26460},
      {Mode::B, 0.5f, 0.5f, 0.5f, 26460},   {Mode::B, 2.0f, 1.0f, 1.0f, 52920},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.mode == Mode::A ? "A " : "B ") << c.in);
    auto s = NewState();
    Set(c.mode, {c.in, c.in, c.in, c.in, c.in, c.in, c.in, c.in, c.in}, s.get());
    EXPECT_FLOAT_EQ(s->cutoff, c.cutoff);
    EXPECT_NEAR(s->resonance, c.resonance, 1e-6);
    EXPECT_EQ(s->delayLength, c.delayLength);
    // NAN fails the comparison and ends at 0 like a negative value; 1.5 is cut to 1.
    const float limited = c.in >= 0.0f ? std::fmin(c.in, 1.0f) : 0.0f;
    for (float v : {s->envelopeAmount, s->attack, s->release, s->drive, s->delayAmount, s->feedback})
      EXPECT_EQ(v, limited);
  }
}

TEST(TarnwickDsp, OnlyTheFirstSetCallClearsTheState) {
  auto s = NewState();
  Set(Mode::A, {}, s.get());
  RunKernel(Mode::A, s.get(), plugintest::Noise(1000, 1, 0.5));
  const float envelope = s->envelope, s5 = s->s5;
  const std::int32_t positionA = s->positionA;
  // With an envelope still at zero, the equality checks below would pass even if a later Set
  // cleared the state.
  ASSERT_GT(envelope, 0.0f);
  Set(Mode::B, {}, s.get());
  Set(Mode::A, {}, s.get());
  EXPECT_EQ(s->envelope, envelope);
  EXPECT_EQ(s->s5, s5);
  EXPECT_EQ(s->positionA, positionA);
}

// With feedback 0, output 0 at full delay amount is the undelayed signal of a dry run,
// moved by delay length + 2 samples; output 1 by half of it + 2.
TEST(TarnwickDsp, EchoesArriveAfterDelayLengthPlusTwo) {
  for (Mode mode : {Mode::A, Mode::B}) {
    for (float time : {0.0f, 0.002f, 0.01f}) {
      SCOPED_TRACE(testing::Message() << (mode == Mode::A ? "A " : "B ") << time);
      Params dryParams;
      dryParams.time = time;
      dryParams.delayAmount = 0.0f;
      Params wetParams = dryParams;
      wetParams.delayAmount = 1.0f;
      auto dry = NewState(), wet = NewState();
      Set(mode, dryParams, dry.get());
      Set(mode, wetParams, wet.get());
      const auto in = plugintest::Noise(2000, 7, 0.3);
      const auto dryOut = RunKernel(mode, dry.get(), in);
      const auto wetOut = RunKernel(mode, wet.get(), in);
      ASSERT_EQ(dryOut[0], dryOut[1]);
      // A delay length of 529 gives lags of 531 and 266 samples, since halving is an integer
      // division. Both dry outputs are equal, as asserted above, so output 0 is the reference for
      // both channels.
      const std::size_t lagA = static_cast<std::size_t>(dry->delayLength) + 2;
      const std::size_t lagB = static_cast<std::size_t>(dry->delayLength / 2) + 2;
      for (std::size_t n = 0; n < in.size(); ++n) {
        // The lag is tested first because n - lagA is unsigned and would wrap to a huge index for
        // the earliest samples.
        ASSERT_EQ(wetOut[0][n], n < lagA ? 0.0f : dryOut[0][n - lagA]) << n;
        ASSERT_EQ(wetOut[1][n], n < lagB ? 0.0f : dryOut[0][n - lagB]) << n;
      }
    }
  }
}

TEST(TarnwickDsp, OutputIsBoundedAndTheAccumulatingFormAdds) {
  Params loud{1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.001f, 1.0f, 0.0f, 1.0f};
  for (Mode mode : {Mode::A, Mode::B}) {
    // Processing advances the state, so each form needs its own to see the same history.
    auto replacing = NewState(), adding = NewState();
    Set(mode, loud, replacing.get());
    Set(mode, loud, adding.get());
    const auto in = plugintest::Noise(44100, 3, 1.0);
    const auto written = RunKernel(mode, replacing.get(), in);
    const auto added = RunKernel(mode, adding.get(), in, false, 0.25f);
    for (int channel = 0; channel < 2; ++channel) {
      EXPECT_LE(plugintest::PeakMagnitude(written[channel]), 32766.0 / 65536.0);
      // The lower limit keeps a silent output from passing the bound above.
      EXPECT_GT(plugintest::PeakMagnitude(written[channel]), 0.1);
      for (std::size_t n = 0; n < in.size(); n += 97) ASSERT_EQ(added[channel][n], 0.25f + written[channel][n]);
    }
  }
}

TEST(TarnwickDsp, BandPassRowsPeakAtTheirCentreFrequencies) {
  // cutoff k/6 with no envelope influence selects row k alone. Each row's response
  // peaks at unity gain a little above its pole angle.
  const double centres[] = {60, 150, 400, 1000, 2400, 6000};
  for (int row = 1; row <= 5; ++row) {
    SCOPED_TRACE(row);
    Params p{};
    // The small offset keeps six times the cutoff from landing just below the whole row number
    // after float rounding.
    p.cutoff = static_cast<float>(row) / 6.0f + 1e-6f;
    p.resonance = 0.5f;  // no band-pass feedback
    p.envelopeAmount = 0.0f;
    p.delayAmount = 0.0f;
    // Row 3, for instance, is searched from 500 to 2000 Hz and must peak within 10 Hz of 1000.
    const double peak = plugintest::PeakGainFrequency(KernelFactory(Mode::B, p), centres[row] / 2, centres[row] * 2);
    EXPECT_NEAR(peak, centres[row], centres[row] * 0.01);
  }
}

TEST(TarnwickDsp, LowPassModePassesLowsAndCutsHighs) {
  Params p{};
  p.cutoff = 0.3f;
  p.resonance = 0.0f;
  p.envelopeAmount = 0.0f;
  p.delayAmount = 0.0f;
  const auto factory = KernelFactory(Mode::A, p);
  EXPECT_GT(plugintest::GainAt(factory, 100.0, 0.01), 30.0 * plugintest::GainAt(factory, 10000.0, 0.01));
}

TEST(TarnwickDsp, ModeSwitchKeepsEachModesFilterState) {
  auto s = NewState();
  Params p{};
  Set(Mode::A, p, s.get());
  RunKernel(Mode::A, s.get(), plugintest::Noise(500, 5, 0.5));
  const std::array<float, 5> lowPass{s->s1, s->s2, s->s3, s->s4, s->s5};
  Set(Mode::B, p, s.get());
  RunKernel(Mode::B, s.get(), plugintest::Noise(500, 6, 0.5));
  // A nonzero value shows that mode B really ran, so the unchanged fields below mean something.
  EXPECT_NE(s->bandP, 0.0f);
  // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ((std::array<float, 5>{s->s1, s->s2, s->s3, s->s4, s->s5}), lowPass);
}

}  // namespace
}  // namespace tarnwick

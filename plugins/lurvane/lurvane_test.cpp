// Lurvane as a host sees it: the built shared object loaded through the VST test harness.
#include "platform/vst/harness/plugin_harness.h"
#include "plugins/support/testing/plugin_fixture.h"
#include "plugins/support/testing/plugin_record.h"
#include "plugins/support/testing/plugin_runner.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <cmath>
#include <span>

namespace {

using plugintest::PeakFrequency;
using plugintest::ProcessMonoInBlocks;
using plugintest::ProcessStereoInBlocks;
using plugintest::Sine;
using plugintest::ToneAmplitude;
using vocilex::vsttest::PluginHarness;

const std::string kPath = plugintest::PluginPath("Lurvane");
enum { kOverlaps, kFftSize, kWinType, kGate, kBlur, kPitch };

class Lurvane : public plugintest::StartedPluginTest {
 protected:
  Lurvane() : StartedPluginTest(kPath) {}
  // The part of the output after the frames have filled, for measuring.
  static std::span<const float> Steady(const std::vector<float>& output) {
    return std::span<const float>(output).subspan(8192);
  }
};

TEST_F(Lurvane, ReportsItsRecordAndRefusesAHostWithoutVersion) {
  AEffect* effect = plugin.effect();
  plugintest::ExpectRecord(*effect, {.uniqueID = VstFourCharCode('A', 'D', 'l', 'E'),
                                     .programs = 16,
                                     .params = 6,
                                     .inputs = 1,
                                     .outputs = 2,
                                     .flags = effFlagsHasEditor | effFlagsHasVu | effFlagsCanReplacing});
  EXPECT_EQ(plugin.dispatch(effEditGetRect), 0);

  PluginHarness refused(kPath, 0);
  EXPECT_FALSE(refused.isLoaded());
}

TEST_F(Lurvane, ShiftsA440HzSineBySemitonesOnBothOutputsAlike) {
  struct Case {
    float pitch;
    double expected;
  };
  for (Case c : {Case{0.25f, 220.0}, Case{0.5f, 440.0}, Case{0.75f, 880.0}, Case{0.5f + 7.0f / 48.0f, 659.3}}) {
    auto shifter = plugintest::StartPlugin(kPath);
    shifter->setParameter(kPitch, c.pitch);
    const auto output = ProcessStereoInBlocks(*shifter, Sine(440.0, 0.5, 44100));
    EXPECT_EQ(output.left, output.right);
    EXPECT_NEAR(PeakFrequency(Steady(output.left), c.expected - 40, c.expected + 40), c.expected, 2.0)
        << "pitch " << c.pitch;
  }
}

TEST_F(Lurvane, SilenceGivesExactZeros) {
  plugin.setParameter(kGate, 0.3f);
  plugin.setParameter(kPitch, 0.9f);
  const auto output = ProcessStereoInBlocks(plugin, std::vector<float>(20000, 0.0f));
  for (std::size_t i = 0; i < output.left.size(); ++i) {
    ASSERT_EQ(output.left[i], 0.0f) << i;
    ASSERT_EQ(output.right[i], 0.0f) << i;
  }
}

// In steady state (a whole number of frame rounds of silence before it) an impulse comes out
// N - 1 samples later, for every frame length and overlap.
TEST_F(Lurvane, ImpulseComesOutNMinusOneSamplesLater) {
  struct Case {
    float fftSize, overlaps;
    int n;
  };
  for (Case c : {Case{0.5f, 0.5f, 1024}, Case{0.0f, 1.0f, 256}, Case{1.0f, 0.2f, 8192}}) {
    auto shifter = plugintest::StartPlugin(kPath);
    shifter->setParameter(kFftSize, c.fftSize);
    shifter->setParameter(kOverlaps, c.overlaps);
    const int count = static_cast<int>(7 * c.overlaps + 1);
    const int impulseAt = 4 * c.n + c.n / count / 2;
    std::vector<float> input(impulseAt + 2 * c.n, 0.0f);
    input[impulseAt] = 1.0f;
    const std::vector<float> output = ProcessMonoInBlocks(*shifter, input);
    const std::size_t peak = plugintest::IndexOfLargestMagnitude(output);
    EXPECT_EQ(static_cast<int>(peak), impulseAt + c.n - 1) << "N " << c.n;
    EXPECT_GT(output[peak], 0.3f);
    for (std::size_t i = 0; i < output.size(); ++i) {
      if (i == peak) continue;
      ASSERT_LT(std::fabs(output[i]), 0.05f * output[peak]) << "N " << c.n << " at " << i;
    }
  }
}

// A full gate at N = 1024 drops a bin below 1500.625 / k in magnitude: a quiet tone goes, a
// loud one stays.
TEST_F(Lurvane, GateDropsQuietBinsAndKeepsLoudOnes) {
  std::vector<float> input = Sine(2000.0, 0.5, 44100);
  const std::vector<float> quiet = Sine(3000.0, 0.02, 44100);
  for (std::size_t i = 0; i < input.size(); ++i) input[i] += quiet[i];

  const std::vector<float> open = ProcessMonoInBlocks(plugin, input);
  PluginHarness gated(kPath);
  gated.start();
  gated.setParameter(kGate, 1.0f);
  const std::vector<float> closed = ProcessMonoInBlocks(gated, input);

  EXPECT_GT(ToneAmplitude(Steady(open), 3000.0), 0.01);
  EXPECT_LT(ToneAmplitude(Steady(closed), 3000.0), 0.1 * ToneAmplitude(Steady(open), 3000.0));
  EXPECT_NEAR(ToneAmplitude(Steady(closed), 2000.0), ToneAmplitude(Steady(open), 2000.0),
              0.1 * ToneAmplitude(Steady(open), 2000.0));
}

// Blur 1 repeats the last spectrum for ever, whatever comes in afterwards.
TEST_F(Lurvane, FullBlurFreezesTheSpectrum) {
  const std::vector<float> before = ProcessMonoInBlocks(plugin, Sine(440.0, 0.5, 22050));
  plugin.setParameter(kBlur, 1.0f);
  const std::vector<float> after = ProcessMonoInBlocks(plugin, Sine(1000.0, 0.5, 44100));
  const double level = ToneAmplitude(std::span<const float>(before).subspan(8192), 440.0);
  const std::span<const float> frozen = std::span<const float>(after).subspan(8192);
  EXPECT_NEAR(ToneAmplitude(frozen, 440.0), level, 0.1 * level);
  EXPECT_LT(ToneAmplitude(frozen, 1000.0), 0.01 * level);
}

TEST_F(Lurvane, AccumulatingProcessAddsWhatReplacingWrites) {
  auto twin = plugintest::StartPlugin(kPath);
  const std::vector<float> input = Sine(300.0, 0.4, 4096);
  const auto [replaced, added] = plugintest::RunBothProcessForms(plugin, *twin, {input}, 0.0f, 0.25f);
  for (std::size_t i = 0; i < 4096; ++i) {
    ASSERT_FLOAT_EQ(added[0][i], replaced[0][i] + 0.25f) << i;
    ASSERT_FLOAT_EQ(added[1][i], replaced[1][i] + 0.25f) << i;
  }
}

// A call scales by 2 / the overlap count it began with. Going from one frame to two, the new
// frame starts empty and is not processed before frame 0 reaches position 512, so both calls
// below (positions 256..384) hear frame 0 alone: at the old gain first, then at the new gain.
TEST_F(Lurvane, ANewOverlapCountScalesFromTheFollowingCall) {
  auto twin = plugintest::StartPlugin(kPath);
  for (PluginHarness* p : {&plugin, twin.get()}) {
    p->setParameter(kOverlaps, 0.0f);
    ProcessMonoInBlocks(*p, Sine(440.0, 0.5, 4096 + 256));
  }
  plugin.setParameter(kOverlaps, 0.15f);  // two frames
  const std::vector<float> input = Sine(440.0, 0.5, 128);
  const std::vector<float> firstHalf(input.begin(), input.begin() + 64), secondHalf(input.begin() + 64, input.end());
  const std::vector<float> changedFirst = ProcessMonoInBlocks(plugin, firstHalf),
                           sameFirst = ProcessMonoInBlocks(*twin, firstHalf);
  const std::vector<float> changedNext = ProcessMonoInBlocks(plugin, secondHalf),
                           sameNext = ProcessMonoInBlocks(*twin, secondHalf);
  ASSERT_GT(plugintest::Rms(sameFirst), 0.01);
  for (std::size_t i = 0; i < 64; ++i) {
    ASSERT_EQ(changedFirst[i], sameFirst[i]) << i;
    ASSERT_EQ(changedNext[i], 0.5f * sameNext[i]) << i;
  }
}

TEST_F(Lurvane, SettingsTakeEffectAtTheNextProcessingCall) {
  struct Case {
    int index;
    float value;
    const char* display;
  };
  const Case cases[] = {
      {kOverlaps, 0.0f, "      1"},
      {kOverlaps, 0.5f, "      4"},
      {kOverlaps, 1.0f, "      8"},
      {kFftSize, 0.0f, "    256"},
      {kFftSize, 0.2f, "    512"},
      {kFftSize, 1.0f, "   8192"},
      {kWinType, 0.0f, " Hann "},
      {kWinType, 0.3f, " Hamming "},
      {kWinType, 0.74f, " Blackman "},
      {kWinType, 0.75f, " Bartlett "},
      {kWinType, 1.0f, " Bartlett "},
      {kPitch, 0.75f, "12.0"},
      {kPitch, 0.0f, "-24.0"},
      // Values from a damaged voiceeffects.ini are clamped where they are used.
      {kFftSize, 7.0f, "   8192"},
      {kFftSize, NAN, "    256"},
      {kOverlaps, -3.0f, "      1"},
      {kWinType, 1e9f, " Bartlett "},
      {kPitch, NAN, "-24.0"},
  };
  // The pitch display shows the pitch of the last processed frame: run a whole frame.
  const std::vector<float> frame(8192, 0.1f);
  for (const Case& c : cases) {
    plugin.setParameter(c.index, c.value);
    ProcessMonoInBlocks(plugin, frame);
    EXPECT_EQ(plugin.parameterDisplay(c.index), c.display) << "parameter " << c.index << " value " << c.value;
  }
  plugin.setParameter(kFftSize, 0.0f);
  EXPECT_EQ(plugin.parameterDisplay(kFftSize), "    256");
  plugin.setParameter(kFftSize, 1.0f);
  EXPECT_EQ(plugin.parameterDisplay(kFftSize), "    256") << "shows the size in force until audio runs";
  ProcessMonoInBlocks(plugin, std::vector<float>(1, 0.0f));
  EXPECT_EQ(plugin.parameterDisplay(kFftSize), "   8192");

  plugin.setParameter(kGate, 0.25f);
  plugin.setParameter(kBlur, 0.5f);
  EXPECT_EQ(plugin.parameterDisplay(kGate), "0.250000");
  EXPECT_EQ(plugin.parameterDisplay(kBlur), "50.00000");
}

TEST_F(Lurvane, OutOfRangeValuesKeepTheSoundFinite) {
  plugin.setParameter(kGate, NAN);
  plugin.setParameter(kBlur, 40.0f);
  plugin.setParameter(kOverlaps, INFINITY);
  plugin.setParameter(99, 0.7f);
  plugin.setParameter(-1, 0.7f);
  EXPECT_EQ(plugin.getParameter(99), 0.0f);
  EXPECT_EQ(plugin.getParameter(-1), 0.0f);
  plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 0.0f);
  const std::vector<float> output = ProcessMonoInBlocks(plugin, Sine(440.0, 0.5, 20000));
  for (float y : output) ASSERT_TRUE(std::isfinite(y));
}

TEST_F(Lurvane, NamesLabelsAndPrograms) {
  const char* const names[] = {" Overlaps ", " FFT Size ", " Win Type ", " SpectGate ", " Spect Blur ", " PitchScale "};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(plugin.parameterName(i), names[i]);
    EXPECT_EQ(plugin.parameterLabel(i), i == kBlur ? "\t%\t" : "");
  }
  EXPECT_EQ(plugin.parameterName(6), "");
  EXPECT_EQ(plugin.programName(), "Default");
  const float defaults[] = {0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(plugin.getParameter(i), defaults[i]) << i;

  plugin.dispatch(effSetProgram, 0, 2);
  char init[] = "Init";
  plugin.dispatch(effSetProgramName, 0, 0, init);
  EXPECT_EQ(plugin.programName(), "Init 3");
  char longName[] = "A name far longer than twenty-three characters";
  plugin.dispatch(effSetProgramName, 0, 0, longName);
  EXPECT_EQ(plugin.programName(), std::string(longName, 23));

  // A program keeps its own values and hands them back when selected again.
  plugin.setParameter(kPitch, 0.8f);
  plugin.dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(plugin.getParameter(kPitch), 0.5f);
  plugin.dispatch(effSetProgram, 0, 2);
  EXPECT_EQ(plugin.getParameter(kPitch), 0.8f);
}

}  // namespace

namespace {

// A host loads and unloads the plug-in whenever the user changes the voice effect. The FFT
// library's planner memory must survive an unload to be reused, not be lost with it each time.
TEST(LurvaneReload, LoadingAgainAndAgainDoesNotLoseMemory) {
  auto loadOnce = [] {
    auto shifter = plugintest::StartPlugin(kPath);
    shifter->setParameter(kFftSize, 1.0f);  // plans are made for every size at load
    ProcessMonoInBlocks(*shifter, Sine(440.0, 0.5, 1024));
  };
  loadOnce();
  const std::size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 20; ++i) loadOnce();
  const std::size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + 256 * 1024) << "grew by " << (after - before) << " bytes";
}

}  // namespace

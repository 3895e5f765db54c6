// Tazmol as a host sees it, and where it differs from Lurvane: the built shared objects loaded
// through the VST test harness. What the two share is tested with Lurvane.
#include "platform/vst/harness/plugin_harness.h"
#include "plugins/support/testing/plugin_record.h"
#include "plugins/support/testing/plugin_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

namespace {

using plugintest::Mean;
using plugintest::PeakFrequency;
using plugintest::ProcessMonoInBlocks;
using plugintest::ProcessStereoInBlocks;
using plugintest::Sine;
using plugintest::StartPlugin;
using plugintest::ToneAmplitude;
using vocilex::vsttest::PluginHarness;

const std::string kTazmol = plugintest::PluginPath("Tazmol");
const std::string kLurvane = plugintest::PluginPath("Lurvane");
enum { kOverlaps, kFftSize, kWinType, kGate, kBlur, kPitch };

std::span<const float> Steady(const std::vector<float>& output) { return std::span<const float>(output).subspan(8192); }

TEST(Tazmol, ReportsItsRecordWithoutEditor) {
  auto tazmol = StartPlugin(kTazmol);
  ASSERT_TRUE(tazmol->isLoaded()) << tazmol->error();
  AEffect* effect = tazmol->effect();
  plugintest::ExpectRecord(*effect, {.uniqueID = VstFourCharCode('m', 'b', 'f', '1'),
                                     .programs = 16,
                                     .params = 6,
                                     .inputs = 1,
                                     .outputs = 2,
                                     .flags = effFlagsHasVu | effFlagsCanReplacing});
  EXPECT_EQ(tazmol->getParameter(kPitch), 0.25f) << "default program pitch";
  EXPECT_FALSE(PluginHarness(kTazmol, 0).isLoaded());
}

// The shared frame engine as Tazmol builds it: silence stays exactly silent, and with the pitch
// unchanged an impulse in steady state comes out N - 1 samples later.
TEST(Tazmol, KeepsSilenceAndTheFrameLatency) {
  auto silent = StartPlugin(kTazmol);
  silent->setParameter(kGate, 0.3f);
  const auto quiet = ProcessStereoInBlocks(*silent, std::vector<float>(20000, 0.0f));
  for (std::size_t i = 0; i < quiet.left.size(); ++i) {
    ASSERT_EQ(quiet.left[i], 0.0f) << i;
    ASSERT_EQ(quiet.right[i], 0.0f) << i;
  }

  auto tazmol = StartPlugin(kTazmol);
  tazmol->setParameter(kPitch, 0.2f);
  const int n = 1024, impulseAt = 4 * n + 128;
  std::vector<float> input(impulseAt + 2 * n, 0.0f);
  input[impulseAt] = 1.0f;
  const std::vector<float> output = ProcessMonoInBlocks(*tazmol, input);
  EXPECT_EQ(static_cast<int>(plugintest::IndexOfLargestMagnitude(output)), impulseAt + n - 1);
}

// Ratio 0.25 + 3.75 * pitch.
TEST(Tazmol, MapsPitchLinearlyToTheFrequencyRatio) {
  struct Case {
    float pitch;
    double expected;
    const char* display;
  };
  for (Case c : {Case{0.2f, 440.0, "1.000000"}, Case{0.0f, 110.0, "0.250000"}, Case{0.25f, 522.5, "1.187500"},
                 Case{0.5f, 935.0, "2.125000"}}) {
    auto tazmol = StartPlugin(kTazmol);
    tazmol->setParameter(kPitch, c.pitch);
    const auto output = ProcessStereoInBlocks(*tazmol, Sine(440.0, 0.5, 44100));
    EXPECT_EQ(output.left, output.right);
    EXPECT_NEAR(PeakFrequency(Steady(output.left), c.expected - 40, c.expected + 40), c.expected, 2.0)
        << "pitch " << c.pitch;
    EXPECT_EQ(tazmol->parameterDisplay(kPitch), c.display);
  }
}

// Tazmol's threshold is 10 * order * gate / k, far below Lurvane's 10 * (order - 6.5)^4:
// a moderate tone that a full Lurvane gate drops passes a full Tazmol gate.
TEST(Tazmol, GateIsMilderThanLurvanes) {
  const std::vector<float> input = Sine(2000.0, 0.05, 44100);
  auto tazmol = StartPlugin(kTazmol), lurvane = StartPlugin(kLurvane);
  for (PluginHarness* shifter : {tazmol.get(), lurvane.get()}) {
    shifter->setParameter(kGate, 1.0f);
    shifter->setParameter(kPitch, shifter == tazmol.get() ? 0.2f : 0.5f);
  }
  EXPECT_GT(ToneAmplitude(Steady(ProcessMonoInBlocks(*tazmol, input)), 2000.0), 0.03);
  EXPECT_LT(ToneAmplitude(Steady(ProcessMonoInBlocks(*lurvane, input)), 2000.0), 0.005);
}

// Bin 0 passes while the gate is off and is dropped as soon as it is on; Lurvane always drops it.
TEST(Tazmol, KeepsBinZeroOnlyWhileTheGateIsOff) {
  const std::vector<float> offset(32768, 0.5f);
  struct Case {
    std::string path;
    float gate;
    bool dcPasses;
  };
  for (Case c : {Case{kTazmol, 0.0f, true}, Case{kTazmol, 0.01f, false}, Case{kLurvane, 0.0f, false}}) {
    auto shifter = StartPlugin(c.path);
    shifter->setParameter(kGate, c.gate);
    shifter->setParameter(kPitch, c.path == kTazmol ? 0.2f : 0.5f);
    const double mean = Mean(Steady(ProcessMonoInBlocks(*shifter, offset)));
    EXPECT_EQ(std::fabs(mean) > 0.1, c.dcPasses) << c.path << " gate " << c.gate << " mean " << mean;
  }
}

// A pause keeps Tazmol's frames, so audio from before it is still heard afterwards.
TEST(Tazmol, PauseKeepsTheAudioHeldInTheFrames) {
  for (const std::string& path : {kTazmol, kLurvane}) {
    auto shifter = StartPlugin(path);
    ProcessMonoInBlocks(*shifter, Sine(440.0, 0.5, 5000));
    shifter->suspend();
    shifter->resume();
    const double level = plugintest::Rms(ProcessMonoInBlocks(*shifter, std::vector<float>(1024, 0.0f)));
    if (path == kTazmol) {
      EXPECT_GT(level, 0.01);
    } else {
      EXPECT_EQ(level, 0.0);
    }
  }
}

}  // namespace

// The built TarnwickEditor.so, loaded through the test harness.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "plugins/support/testing/plugin_record.h"
#include "plugins/support/testing/plugin_runner.h"

namespace tarnwick {
namespace {

using plugintest::PluginHarness;

// The tests start fresh instances from this path, so no parameter or program change carries over
// from one test to the next.
const std::string kTarnwick = plugintest::PluginPath("TarnwickEditor");

// In parameter order, as the default program must report them. The tests compare most of them
// exactly, so a changed default in the effect has to be changed here too.
constexpr std::array<float, 10> kDefaults{0.51f, 0.91f, 0.91f, 0.0f, 0.21f, 0.456f, 0.0f, 0.0f, 0.35f, 0.39f};
constexpr float kBandPassMode = 0.0001f;

// Pins what a host can read before any sound runs: the record, the answers to queries and the
// editor's size.
TEST(TarnwickEffect, RecordAndHostAnswers) {
  auto plugin = plugintest::StartPlugin(kTarnwick);
  const AEffect* effect = plugin->effect();
  plugintest::ExpectRecord(*effect, {.uniqueID = VstFourCharCode('t', 'K', 'w', 'o'),
                                     .programs = 64,
                                     .params = 10,
                                     .inputs = 2,
                                     .outputs = 2,
                                     .flags = effFlagsHasEditor | effFlagsCanMono | effFlagsCanReplacing});
  // The identify answer is a fixed code that differs from the plug-in's own uniqueID above, so the
  // two must not be mixed up.
  EXPECT_EQ(plugin->dispatch(effIdentify), VstFourCharCode('N', 'v', 'E', 'f'));
  EXPECT_EQ(plugin->dispatch(effGetVu), 0);
  EXPECT_EQ(plugin->dispatch(effGetEffectName), 0);
  EXPECT_EQ(plugin->dispatch(effGetVstVersion), 0);  // the VST 1 level
  EXPECT_EQ(plugin->effectName(), "");
  // Starts as null so that the check below proves the effect filled it in. The size, 500 wide by
  // 330 high, has to be known before a window exists.
  ERect* rect = nullptr;
  EXPECT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 1);  // before any open
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 330);
  EXPECT_EQ(rect->right, 500);

  // With 0 as the second argument the harness must end up with nothing loaded.
  PluginHarness oldHost(kTarnwick, 0);
  EXPECT_FALSE(oldHost.isLoaded());
}

// Names are padded with spaces to exactly 8 characters, and the spaces are part of what is
// compared. Displays are compared as numbers within 1e-5, since the text holds a rounded value.
TEST(TarnwickEffect, DefaultProgramAndParameterTexts) {
  auto plugin = plugintest::StartPlugin(kTarnwick);
  EXPECT_EQ(plugin->programName(), "Default");
  const char* const names[] = {" Cutoff ", "   Rez  ", "Env.Fol.", " Dist.  ", "Del.Amt.",
                               "  Time  ", "Feedback", "  Mode  ", " Attack ", "Release "};
  for (VstInt32 i = 0; i < 10; ++i) {
    EXPECT_EQ(plugin->getParameter(i), kDefaults[i]) << i;
    EXPECT_EQ(plugin->parameterName(i), names[i]);
    EXPECT_EQ(std::string(names[i]).size(), 8u);
    EXPECT_NEAR(std::stod(plugin->parameterDisplay(i)), kDefaults[i], 1e-5);
    // The effect gives no labels: the buffer is filled beforehand, so finding it unchanged shows
    // that nothing was written, not even an empty string.
    char label[16] = "untouched";
    plugin->dispatch(effGetParamLabel, i, 0, label);
    EXPECT_STREQ(label, "untouched");
  }
  // Index 10 is one past the last parameter. Asking for its name must leave the buffer alone,
  // while asking for its display must empty it; reusing the same filled buffer shows the
  // difference.
  char text[16] = "untouched";
  plugin->dispatch(effGetParamName, 10, 0, text);
  EXPECT_STREQ(text, "untouched");
  plugin->dispatch(effGetParamDisplay, 10, 0, text);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(plugin->getParameter(10), 0.0f);
}

TEST(TarnwickEffect, ParameterValuesAreLimitedToTheUnitRange) {
  auto plugin = plugintest::StartPlugin(kTarnwick);
  // NaN needs a case of its own because its comparisons are false, so a plain min/max limit can
  // let it through. It has to be stored as 0.
  for (auto [in, stored] : {std::pair{1.5f, 1.0f}, std::pair{-0.2f, 0.0f}, std::pair{NAN, 0.0f}}) {
    for (VstInt32 i = 0; i < 10; ++i) {
      plugin->setParameter(i, in);
      EXPECT_EQ(plugin->getParameter(i), stored);
    }
  }
}

TEST(TarnwickEffect, ProgramsRememberChangesAndIgnoreOutsideNumbers) {
  auto plugin = plugintest::StartPlugin(kTarnwick);
  // The change belongs to program 0, current at the start: program 5 must still show the default
  // 0.21, and going back must bring 0.8 again.
  plugin->setParameter(4, 0.8f);
  plugin->dispatch(effSetProgram, 0, 5);
  EXPECT_EQ(plugin->getParameter(4), kDefaults[4]);
  plugin->dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(plugin->getParameter(4), 0.8f);
  // Programs run from 0 to 63, so 64 and -1 lie just outside at each end. The current program
  // stays 0 rather than moving to the nearest valid one.
  for (VstIntPtr outside : {64, -1}) {
    plugin->dispatch(effSetProgram, 0, outside);
    EXPECT_EQ(plugin->dispatch(effGetProgram), 0);
  }
  // The 40 characters are cut to 23, "forty characters of pro", which with the ending zero fill 24
  // bytes.
  char longName[] = "forty characters of program name, really";
  plugin->dispatch(effSetProgramName, 0, 0, longName);
  EXPECT_EQ(plugin->programName(), std::string(longName, 23));
}

// Runs the host's mono block through one fresh instance; returns both outputs.
std::array<std::vector<float>, 2> ProcessStereoOut(const std::vector<std::pair<int, float>>& settings,
                                                   const std::vector<float>& signal) {
  // Settings are applied before the first sample, so a run depends on its arguments alone and two
  // runs can be compared sample by sample.
  auto plugin = plugintest::StartPlugin(kTarnwick);
  for (auto [index, value] : settings) plugin->setParameter(index, value);
  std::array<std::vector<float>, 2> out;
  // The signal length has to be a multiple of 512, because each pass copies a full block: 4096
  // samples make 8 passes. The effect keeps its state between them.
  for (std::size_t start = 0; start < signal.size(); start += 512) {
    std::vector<std::vector<float>> inputs{std::vector<float>(signal.begin() + start, signal.begin() + start + 512)};
    std::vector<std::vector<float>> outputs;
    plugin->processReplacing(inputs, outputs, 512);
    for (int channel = 0; channel < 2; ++channel)
      out[channel].insert(out[channel].end(), outputs[channel].begin(), outputs[channel].end());
  }
  return out;
}

// With no feedback and the full delay amount, output 0 is the undelayed sound of a dry
// run moved by delay length + 2 samples, output 1 by half of it + 2.
TEST(TarnwickEffect, EchoesArriveAtTheDelayPositions) {
  // Both runs get the same noise from the same starting state, so the moved samples can be
  // compared for exact equality instead of within a tolerance.
  const std::vector<float> voice = plugintest::Noise(4096, 21, 0.4);
  for (float mode : {0.0f, kBandPassMode}) {
    SCOPED_TRACE(mode);
    const float time = 0.01f;  // 529 samples
    const auto dry = ProcessStereoOut({{7, mode}, {5, time}, {4, 0.0f}}, voice);
    const auto wet = ProcessStereoOut({{7, mode}, {5, time}, {4, 1.0f}}, voice);
    // 529 + 2 gives 531. Half the delay is rounded down, 529 / 2 = 264, so output 1 lags by 266.
    const std::size_t lagA = 529 + 2, lagB = 529 / 2 + 2;
    // Guards against an empty pass: two silent runs would also satisfy the comparisons below.
    ASSERT_GT(plugintest::Rms(dry[0]), 1e-3);
    for (std::size_t n = 0; n < voice.size(); ++n) {
      ASSERT_EQ(wet[0][n], n < lagA ? 0.0f : dry[0][n - lagA]) << n;
      // Compared with output 0 of the dry run, not output 1: both delay taps carry the same
      // undelayed sound.
      ASSERT_EQ(wet[1][n], n < lagB ? 0.0f : dry[0][n - lagB]) << n;
    }
  }
}

// Row 2 puts the cutoff at 2/6 and expects 400 Hz, row 4 at 4/6 and 2400 Hz. The added 1e-6 sets
// the value just above the sixth instead of on it.
TEST(TarnwickEffect, BandPassModePeaksFollowTheCutoff) {
  for (auto [row, peakHz] : {std::pair{2, 400.0}, std::pair{4, 2400.0}}) {
    const auto factory = plugintest::PluginFactory(kTarnwick, [row](PluginHarness& plugin) {
      plugin.setParameter(7, kBandPassMode);
      plugin.setParameter(0, static_cast<float>(row) / 6.0f + 1e-6f);
      plugin.setParameter(1, 0.5f);  // no band-pass feedback
      plugin.setParameter(2, 0.0f);  // envelope does not move the filter
      plugin.setParameter(4, 0.0f);  // no delay
    });
    // The search runs from half to twice the expected peak, for 400 Hz from 200 to 800, and
    // accepts an error of 1 percent, here 4 Hz.
    EXPECT_NEAR(plugintest::PeakGainFrequency(factory, peakHz / 2, peakHz * 2, 24), peakHz, peakHz * 0.01);
  }
}

// Switching the mode keeps the delay lines: what went in before the switch still comes
// out of them after it.
TEST(TarnwickEffect, DelayLinesSoundAcrossAModeSwitch) {
  auto plugin = plugintest::StartPlugin(kTarnwick);
  plugin->setParameter(4, 1.0f);
  plugin->setParameter(5, 0.02f);  // 1058 samples
  plugin->processMono(plugintest::Noise(512, 3, 0.5));
  plugin->setParameter(7, kBandPassMode);
  // The input after the switch is silence, so sound this late has to come from what the lines
  // already held.
  const auto echo = plugintest::ProcessMonoInBlocks(*plugin, std::vector<float>(1536, 0.0f));
  // The noise went in at samples 0 to 511 and returns 1060 later. The echo buffer begins at sample
  // 512, so it is found there from 548 on.
  EXPECT_GT(plugintest::Rms(std::span(echo).subspan(1060 - 512, 512)), 1e-3);
  plugin->setParameter(7, 0.0f);
  EXPECT_EQ(plugin->getParameter(7), 0.0f);
}

// The host's control thread and its audio thread may both be in the dispatcher at once;
// neither may have its request dropped.
TEST(TarnwickEffect, DispatchesFromTwoThreadsAreNeverRefused) {
  auto plugin = plugintest::StartPlugin(kTarnwick);
  std::atomic<int> refused{0};
  std::atomic<int> ready{0};
  // Each thread waits until both have arrived, so that the loops overlap instead of one finishing
  // before the other starts.
  const auto ask = [&](VstInt32 index) {
    ++ready;
    while (ready.load() < 2) {
    }
    for (int i = 0; i < 100000; ++i) {
      char text[32] = "";
      // Calls the effect's own dispatcher directly. The names of parameters 3 and 6 are not empty,
      // so an empty text means that the request was dropped.
      plugin->effect()->dispatcher(plugin->effect(), effGetParamName, index, 0, text, 0.0f);
      if (text[0] == 0) ++refused;
      if (plugin->effect()->dispatcher(plugin->effect(), effIdentify, 0, 0, nullptr, 0.0f) !=
          VstFourCharCode('N', 'v', 'E', 'f'))
        ++refused;
    }
  };
  std::thread first(ask, 3), second(ask, 6);
  first.join();
  second.join();
  EXPECT_EQ(refused.load(), 0);
}

// Loads the module by hand, without the harness, because closing deletes the effect and the test
// must decide when that happens.
TEST(TarnwickEffect, CloseDeletesTheEffectAndAnswersOne) {
  void* module = dlopen(kTarnwick.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr);
  auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "main"));
  ASSERT_NE(entry, nullptr);
  AEffect* effect = entry([](AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) -> VstIntPtr {
    // The host reports version 2400 and answers 0 to all other requests, which must be enough for
    // the effect to be created.
    return opcode == audioMasterVersion ? 2400 : 0;
  });
  ASSERT_NE(effect, nullptr);
  // The effect pointer is dead after this call. The module is unloaded afterwards, since the code
  // doing the deleting lives in it.
  EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
  dlclose(module);
}

}  // namespace
}  // namespace tarnwick

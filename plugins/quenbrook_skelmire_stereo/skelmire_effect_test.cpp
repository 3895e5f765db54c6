// The built Quenbrook_Skelmire_Stereo.so, loaded through the test harness.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "plugins/support/testing/plugin_record.h"
#include "plugins/support/testing/plugin_runner.h"

namespace skelmire {
namespace {

using plugintest::PluginHarness;

const std::string kSkelmire = plugintest::PluginPath("Quenbrook_Skelmire_Stereo");

// Reads the values back through the plug-in's own getter, so a test can compare a whole program at
// once.
std::array<float, 8> Parameters(PluginHarness& plugin) {
  std::array<float, 8> values{};
  for (VstInt32 i = 0; i < 8; ++i) values[i] = plugin.getParameter(i);
  return values;
}

void SetParameters(PluginHarness& plugin, const std::array<float, 8>& values) {
  for (VstInt32 i = 0; i < 8; ++i) plugin.setParameter(i, values[i]);
}

TEST(SkelmireEffect, RecordAndHostAnswers) {
  auto plugin = plugintest::StartPlugin(kSkelmire);
  const AEffect* effect = plugin->effect();
  // The two flags come from canMono and canProcessReplacing in the effect's constructor.
  plugintest::ExpectRecord(*effect, {.uniqueID = VstFourCharCode('r', 'a', 'z', 'i'),
                                     .programs = 128,
                                     .params = 8,
                                     .inputs = 2,
                                     .outputs = 2,
                                     .flags = effFlagsCanMono | effFlagsCanReplacing});
  EXPECT_EQ(plugin->effectName(), "Skelmire");
  EXPECT_EQ(plugin->productString(), "Skelmire");
  EXPECT_EQ(plugin->vendorString(), "Quenbrook");
  EXPECT_EQ(plugin->dispatch(effGetVendorVersion), 1111);
  EXPECT_EQ(plugin->canDo("receiveVstMidiEvent"), 0);

  // CreateSkelmire in skelmire_main.cpp returns null when the host answers the version query with
  // 0, so nothing may load here.
  PluginHarness oldHost(kSkelmire, 0);
  EXPECT_FALSE(oldHost.isLoaded());
}

TEST(SkelmireEffect, FactoryProgramsAndProgramChanges) {
  auto plugin = plugintest::StartPlugin(kSkelmire);
  EXPECT_EQ(plugin->programName(), "frenetics");
  EXPECT_EQ(Parameters(*plugin), (std::array<float, 8>{0.5f, 0.4f, 0.5f, 0.793f, 0.3f, 0.99f, 0.5f, 0.9f}));
  plugin->dispatch(effSetProgram, 0, 1);
  EXPECT_EQ(plugin->programName(), "romix");
  EXPECT_EQ(Parameters(*plugin), (std::array<float, 8>{0.5f, 0.869f, 0.9f, 0.9f, 0.1f, 0.99f, 0.5f, 0.9f}));
  // Edits program 1 while it is current; the return to it below must bring back 0.25 and not the
  // factory 0.9.
  plugin->setParameter(7, 0.25f);
  // Program 2 is the first one without factory values, so it shows the defaults of
  // SkelmireProgram.
  plugin->dispatch(effSetProgram, 0, 2);
  EXPECT_EQ(plugin->programName(), "Basic");
  EXPECT_EQ(Parameters(*plugin), (std::array<float, 8>{0.8f, 0.8f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.8f}));
  plugin->dispatch(effSetProgram, 0, 1);
  EXPECT_EQ(plugin->getParameter(7), 0.25f);

  // 128 is one past the last program: the change is ignored and program 1 stays current.
  plugin->dispatch(effSetProgram, 0, 128);
  EXPECT_EQ(plugin->dispatch(effGetProgram), 1);
  char longName[] = "forty characters of program name, really";
  plugin->dispatch(effSetProgramName, 0, 0, longName);
  // The stored name keeps 23 characters, as the last place in its array goes to the terminating
  // null.
  EXPECT_EQ(plugin->programName(), std::string(longName, 23));
}

TEST(SkelmireEffect, ParameterTexts) {
  auto plugin = plugintest::StartPlugin(kSkelmire);
  const char* const names[] = {"Rate ", "Mu ", "Hardness ", "Max ", "Min ", "ResoGain ", "Type ", "Mix "};
  const char* const labels[] = {"Hz", "Amount", "Amount", "-", "-", "-", "-", "Level"};
  for (VstInt32 i = 0; i < 8; ++i) {
    EXPECT_EQ(plugin->parameterName(i), names[i]);
    // The buffer starts as "-", so finding "-" afterwards proves that no label was written.
    char label[32] = "-";
    plugin->dispatch(effGetParamLabel, i, 0, label);
    EXPECT_STREQ(label, labels[i]) << i;
  }
  struct Case {
    VstInt32 index;
    float value;
    double shown;
  };
  // The Rate rows are 0.5 / 1.01 = 0.4950495 and 0.5 / 0.01 = 50, the latter slightly off because
  // 1.01 is rounded as a float.
  const Case cases[] = {{0, 1.0f, 50.00005}, {0, 0.0f, 0.4950495}, {1, 0.0f, 3.5},  {1, 1.0f, 3.9999001},
                        {2, 0.5f, 0.25},     {3, 0.6f, 0.36},      {4, 0.1f, 0.01}, {5, 0.7f, 0.7},
                        {6, 0.5f, 0.0},      {6, 0.0f, -1.0},      {7, 0.3f, 0.3}};
  for (const Case& c : cases) {
    plugin->setParameter(c.index, c.value);
    EXPECT_NEAR(std::stod(plugin->parameterDisplay(c.index)), c.shown, 1e-4) << c.index << " " << c.value;
  }
  // Index 8 is one past the last parameter. The display call empties the text before it checks the
  // index, whereas the name call leaves the buffer alone.
  char text[32] = "cleared";
  plugin->dispatch(effGetParamDisplay, 8, 0, text);
  EXPECT_STREQ(text, "");
  char name[32] = "untouched";
  plugin->dispatch(effGetParamName, 8, 0, name);
  EXPECT_STREQ(name, "untouched");
}

TEST(SkelmireEffect, ParameterValuesAreLimitedToTheUnitRange) {
  auto plugin = plugintest::StartPlugin(kSkelmire);
  // NaN has to be stored as 0, since a NaN parameter would spread into the filter and comb state.
  for (auto [in, stored] : {std::pair{1.5f, 1.0f}, std::pair{-0.2f, 0.0f}, std::pair{NAN, 0.0f}}) {
    for (VstInt32 i = 0; i < 8; ++i) {
      plugin->setParameter(i, in);
      EXPECT_EQ(plugin->getParameter(i), stored);
    }
  }
  plugin->setParameter(8, 0.5f);
  EXPECT_EQ(plugin->getParameter(8), 0.0f);
}

// A change takes effect on the very next block: with Mix at 0 the voice passes dry.
TEST(SkelmireEffect, NoMixPassesTheVoiceFromTheNextBlockOn) {
  auto plugin = plugintest::StartPlugin(kSkelmire);
  const auto voice = plugintest::Noise(1024, 11, 0.5);
  const std::vector<float> first(voice.begin(), voice.begin() + 512);
  const std::vector<float> second(voice.begin() + 512, voice.end());
  // The first block runs with the factory Mix of 0.9, so the filters and combs hold signal when
  // Mix drops to 0.
  const auto wet = plugin->processMono(first);
  EXPECT_GT(plugintest::Rms(wet), 0.0);
  plugin->setParameter(7, 0.0f);
  const auto dry = plugin->processMono(second);
  // With Mix at 0 the dry factor is 1 and the wet factor 0, so filter and comb paths both carry
  // the input, and blending them equally returns it. The 1e-11 is the offset Process adds to each
  // input sample.
  for (std::size_t n = 0; n < second.size(); ++n) ASSERT_FLOAT_EQ(dry[n], second[n] + 1e-11f);
}

TEST(SkelmireEffect, FilterAlonePeaksAtTheMinFrequency) {
  const auto factory = plugintest::PluginFactory(kSkelmire, [](PluginHarness& plugin) {
    // Type 0 selects the filter alone and Mix 1 removes the dry signal. Max 0 takes the sweep out
    // of the frequency, leaving 0.5 * 0.5 * 2900 + 10 = 735 Hz. Rate 0 puts 1.01 seconds between
    // chaos steps and Hardness 1 smooths quickly, so the input gain soon settles near 1.
    SetParameters(plugin, {0.0f, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 1.0f});
  });
  EXPECT_NEAR(plugintest::PeakGainFrequency(factory, 300.0, 2000.0, 24), 735.0, 735.0 * 0.02);
}

// The filter follows the host's sample rate (at 22050 Hz its centre lands an octave up in
// a 44100 Hz stream); rates that are not positive numbers are refused and leave the last
// good one in force.
TEST(SkelmireEffect, FilterFollowsTheSampleRateAndRefusesUnusableOnes) {
  const auto setup = [](PluginHarness& plugin) {
    SetParameters(plugin, {0.0f, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 1.0f});
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 22050.0f);
    // Each of these must leave 22050 in force; had one been accepted, the output would not be
    // finite or the peak would move.
    for (float rate : {0.0f, -44100.0f, NAN}) plugin.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
  };
  auto plugin = plugintest::StartPlugin(kSkelmire);
  setup(*plugin);
  EXPECT_TRUE(plugintest::AllFinite(plugin->processMono(plugintest::Noise(4096, 5))));
  // The filter coefficient is proportional to frequency / rate, so halving the rate moves the peak
  // from 735 to 1470 Hz.
  EXPECT_NEAR(plugintest::PeakGainFrequency(plugintest::PluginFactory(kSkelmire, setup), 600.0, 4000.0, 24),
              2.0 * 735.0, 2.0 * 735.0 * 0.02);
}

}  // namespace
}  // namespace skelmire

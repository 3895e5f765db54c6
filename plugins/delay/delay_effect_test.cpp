// The built DELAY.so, loaded through the test harness.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "plugins/support/testing/plugin_record.h"
#include "plugins/support/testing/plugin_runner.h"

namespace ringmod {
namespace {

using plugintest::PluginHarness;

const std::string kDelay = plugintest::PluginPath("DELAY");

TEST(DelayEffect, RecordAndHostAnswers) {
  auto plugin = plugintest::StartPlugin(kDelay);
  const AEffect* effect = plugin->effect();
  plugintest::ExpectRecord(*effect, {.uniqueID = VstFourCharCode('Y', 'q', 'r', 'o'),
                                     .programs = 16,
                                     .params = 3,
                                     .inputs = 2,
                                     .outputs = 2,
                                     .flags = effFlagsCanMono | effFlagsHasVu | effFlagsCanReplacing});
  EXPECT_EQ(plugin->effectName(), "");
  EXPECT_EQ(plugin->dispatch(effGetVu), 0);
  EXPECT_EQ(plugin->dispatch(effEditGetRect), 0);

  // CreateDelay returns null when the host gives 0 as its version, so this load yields no plug-in.
  PluginHarness oldHost(kDelay, 0);
  EXPECT_FALSE(oldHost.isLoaded());
}

TEST(DelayEffect, ParameterTextsAndDefaults) {
  auto plugin = plugintest::StartPlugin(kDelay);
  struct Row {
    const char *name, *label, *display;
    float value;
  };
  // The padding is part of the expected text. Root pitch shows value x 9999 cut to a whole number
  // (0.5 gives 4999.5, shown as 4999); the other two show the raw value.
  const Row rows[] = {{" Root-Pitch  ", "- ", "   4999", 0.5f},
                      {"Speed", " amount ", "0.500000", 0.5f},
                      {" Amount ", "   dB   ", "0.750000", 0.75f}};
  for (VstInt32 i = 0; i < 3; ++i) {
    EXPECT_EQ(plugin->parameterName(i), rows[i].name);
    EXPECT_EQ(plugin->parameterLabel(i), rows[i].label);
    EXPECT_EQ(plugin->parameterDisplay(i), rows[i].display);
    EXPECT_EQ(plugin->getParameter(i), rows[i].value);
  }
  // Another index writes nothing and reads 0.
  char text[32] = "untouched";
  plugin->dispatch(effGetParamName, 3, 0, text);
  plugin->dispatch(effGetParamLabel, 3, 0, text);
  plugin->dispatch(effGetParamDisplay, 3, 0, text);
  EXPECT_STREQ(text, "untouched");
  plugin->setParameter(3, 0.9f);
  EXPECT_EQ(plugin->getParameter(3), 0.0f);
}

TEST(DelayEffect, ParameterValuesAreLimitedToTheUnitRange) {
  auto plugin = plugintest::StartPlugin(kDelay);
  struct Case {
    float in, stored;
    const char* rootDisplay;
  };
  // NaN is stored as 0, like a negative value. For 0.25 the display is 2499 because 2499.75 is
  // cut, not rounded.
  for (const Case& c : {Case{1.5f, 1.0f, "   9999"}, Case{-0.2f, 0.0f, "      0"}, Case{NAN, 0.0f, "      0"},
                        Case{0.25f, 0.25f, "   2499"}}) {
    for (VstInt32 i = 0; i < 3; ++i) {
      plugin->setParameter(i, c.in);
      EXPECT_EQ(plugin->getParameter(i), c.stored) << c.in << " " << i;
    }
    EXPECT_EQ(plugin->parameterDisplay(0), c.rootDisplay);
  }
}

TEST(DelayEffect, ProgramsKeepTheirValuesAndNames) {
  auto plugin = plugintest::StartPlugin(kDelay);
  EXPECT_EQ(plugin->programName(), "Init 1");
  plugin->setParameter(1, 0.125f);
  // A change goes into the current program at once, so program 0 keeps 0.125 across the switch to
  // 5, which still has the default 0.5.
  plugin->dispatch(effSetProgram, 0, 5);
  EXPECT_EQ(plugin->getParameter(1), 0.5f);
  EXPECT_EQ(plugin->programName(), "Init 6");
  plugin->dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(plugin->getParameter(1), 0.125f);

  // The untouched name Init is shown with the program's index plus one; a name set by the host
  // comes back without a number.
  plugin->dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(plugin->programName(), "Init 4");
  char low[] = "Low";
  plugin->dispatch(effSetProgramName, 0, 0, low);
  EXPECT_EQ(plugin->programName(), "Low");
  char longName[] = "A name of forty characters, much too lon";
  plugin->dispatch(effSetProgramName, 0, 0, longName);
  // The name field has room for 23 characters and a terminator, so the rest of the 40 is dropped.
  EXPECT_EQ(plugin->programName(), std::string(longName, 23));

  // 16 and -1 lie just outside 0..15; both are ignored and program 3, chosen above, stays current.
  for (VstIntPtr outside : {16, -1}) {
    plugin->dispatch(effSetProgram, 0, outside);
    EXPECT_EQ(plugin->dispatch(effGetProgram), 3);
  }
}

TEST(DelayEffect, FixedCarrierMakesSidebandsAroundIt) {
  auto plugin = plugintest::StartPlugin(kDelay);
  plugin->setParameter(0, 0.5f);
  plugin->setParameter(2, 0.0f);
  const double tone = 300.0, amplitude = 0.8;
  // The phase step per sample turned into hertz: 0.5 gives about 0.7127 radians, or 5002 Hz, which
  // puts the sidebands near 4702 and 5302 Hz. Amount 0 keeps the LFO from moving it.
  const double carrier = 0.5 * 10000.0 * 0.0001425405 * 44100.0 / (2.0 * std::numbers::pi);
  const auto out = plugintest::ProcessMonoInBlocks(*plugin, plugintest::Sine(tone, amplitude, 16384));
  // The carrier is halved before it multiplies the input, and a product of two sines splits into
  // two tones of half the amplitude each: 0.8 / 2 / 2 = 0.2. Neither the input nor the carrier
  // remains as a tone of its own.
  EXPECT_NEAR(plugintest::ToneAmplitude(out, carrier - tone), amplitude / 4, 0.01);
  EXPECT_NEAR(plugintest::ToneAmplitude(out, carrier + tone), amplitude / 4, 0.01);
  EXPECT_LT(plugintest::ToneAmplitude(out, tone), 0.005);
  EXPECT_LT(plugintest::ToneAmplitude(out, carrier), 0.005);
}

// With every parameter at 0 the phases stand still, so the output is the input times the
// sine of wherever the module's carrier phase stands.
float StandingFactor(PluginHarness& plugin) {
  for (VstInt32 i = 0; i < 3; ++i) plugin.setParameter(i, 0.0f);
  // An input of 1 makes each output sample the factor itself, sin(carrier phase) / 2.
  const auto out = plugin.processMono(std::vector<float>(64, 1.0f));
  for (float sample : out) EXPECT_EQ(sample, out[0]);
  return out[0];
}

TEST(DelayEffect, PhasesAreSharedWithinAModuleAndFreshInANewOne) {
  auto first = plugintest::StartPlugin(kDelay);
  first->setParameter(0, 0.37f);
  const auto moved = first->processMono(std::vector<float>(1001, 1.0f));
  const float factor = moved.back();
  // Phases starting afresh would give 0, so a factor of 0 could not tell shared phases from new
  // ones.
  ASSERT_NE(factor, 0.0f);

  auto second = plugintest::StartPlugin(kDelay);  // same module: starts where the first stopped
  EXPECT_FLOAT_EQ(StandingFactor(*second), factor);

  // The accumulating form adds the input unchanged and leaves the phases alone.
  std::vector<std::vector<float>> in{{0.5f, -0.5f}, {0.25f, 0.0f}};
  std::vector<std::vector<float>> out{{1.0f, 1.0f}, {0.0f, 0.0f}};
  second->process(in, out, 2);
  EXPECT_EQ(out[0], (std::vector<float>{1.5f, 0.5f}));
  EXPECT_EQ(out[1], (std::vector<float>{0.25f, 0.0f}));
  EXPECT_FLOAT_EQ(StandingFactor(*second), factor);

  // A copy of the file loads as a module of its own, with its own phase pair at 0, while the first
  // module is still loaded.
  plugintest::ModuleCopy copy(kDelay);
  auto fresh = plugintest::StartPlugin(copy.Path());
  EXPECT_EQ(StandingFactor(*fresh), 0.0f);
}

}  // namespace
}  // namespace ringmod

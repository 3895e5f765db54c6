// Ferrolune as a host sees it: the built shared object loaded through the VST test harness.
#include "platform/vst/harness/plugin_harness.h"
#include "plugins/support/testing/plugin_fixture.h"
#include "plugins/support/testing/plugin_record.h"
#include "plugins/support/testing/plugin_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

namespace {

using plugintest::Autocorrelation;
using plugintest::ProcessMonoInBlocks;
using plugintest::ProcessStereoInBlocks;
using plugintest::Rms;
using plugintest::Sine;
using vocilex::vsttest::PluginHarness;

const std::string kPath = plugintest::PluginPath("Ferrolune");
constexpr int kDelay = 2560;  // ten blocks of 256 before the first synthesised sample

class Ferrolune : public plugintest::StartedPluginTest {
 protected:
  Ferrolune() : StartedPluginTest(kPath) {}
};

TEST_F(Ferrolune, ReportsItsRecordAndRefusesAHostWithoutVersion) {
  AEffect* effect = plugin.effect();
  plugintest::ExpectRecord(*effect,
                           {.uniqueID = 0x00514838,
                            .programs = 5,
                            .params = 5,
                            .inputs = 1,
                            .outputs = 2,
                            .flags = effFlagsHasEditor | effFlagsHasVu | effFlagsCanMono | effFlagsCanReplacing});
  EXPECT_EQ(plugin.dispatch(effEditGetRect), 0);
  // The second argument makes the harness host report version 0, for which the factory returns no
  // effect, so loading must fail.
  EXPECT_FALSE(PluginHarness(kPath, 0).isLoaded());
}

TEST_F(Ferrolune, FactoryProgramsCarryTheirValues) {
  struct Program {
    const char* name;
    float values[5];
  };
  const Program programs[] = {
      {"Robotz", {0, 0, 0, 0, 0}},
      {"Panpipe", {1.0f, 1.0f, 0, 0.12f, 0.11f}},
      {"Intagalactic", {0, 0.22f, 0.93f, 0.12f, 0.65f}},
      {"Giggle", {0.96f, 0.99f, 0.18f, 0.99f, 1.0f}},
      {"Slapback", {0.33f, 1.0f, 0.88f, 0.05f, 1.0f}},
  };
  for (int p = 0; p < 5; ++p) {
    plugin.dispatch(effSetProgram, 0, p);
    EXPECT_EQ(plugin.programName(), programs[p].name);
    // Exact comparison is right here: the values are copied from the same literals without
    // arithmetic.
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(plugin.getParameter(i), programs[p].values[i]) << programs[p].name << " " << i;
  }
  // The loop leaves program 4 selected, and "Slapback" has a depth of 1.0.
  EXPECT_EQ(plugin.parameterDisplay(4), "1.000000");
  EXPECT_EQ(plugin.parameterName(0), "  name=0  ");
  EXPECT_EQ(plugin.parameterLabel(4), "  label=4  ");
  // Index 5 is one past the last parameter; the effect writes no text for it.
  EXPECT_EQ(plugin.parameterName(5), "");
}

TEST_F(Ferrolune, ProgramsKeepTheirEditsAndNames) {
  plugin.dispatch(effSetProgram, 0, 3);
  // Changes the stored 0.18 of program 3. Program 0 must still read 0 afterwards, and returning to
  // program 3 must bring back 0.5 and not the factory value.
  plugin.setParameter(2, 0.5f);
  char name[] = "A name far longer than twenty-three characters";
  plugin.dispatch(effSetProgramName, 0, 0, name);
  plugin.dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(plugin.getParameter(2), 0.0f);
  plugin.dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(plugin.getParameter(2), 0.5f);
  // The name field has 24 bytes, one of them for the terminator, so 23 characters remain.
  EXPECT_EQ(plugin.programName(), std::string(name, 23));
  // A write to an unknown index is dropped, and reading that index gives 0.
  plugin.setParameter(7, 0.5f);
  EXPECT_EQ(plugin.getParameter(7), 0.0f);
}

TEST_F(Ferrolune, FirstTenBlocksAreSilentThenBothOutputsCarryTheVoice) {
  plugin.dispatch(effSetProgram, 0, 3);
  const auto output = ProcessStereoInBlocks(plugin, plugintest::Noise(8192, 11, 0.5));
  // Exact equality holds because one computed sample is written to both channels.
  EXPECT_EQ(output.left, output.right);
  for (int i = 0; i < kDelay; ++i) ASSERT_EQ(output.left[i], 0.0f) << i;
  // Measuring starts one full transform length after the first possible sound, past the fade-in of
  // the overlapping frames.
  EXPECT_GT(Rms(std::span<const float>(output.left).subspan(kDelay + 1024)), 0.01);
}

// "Robotz" sets every channel frequency to 0: whatever the voice, the output repeats every hop.
TEST_F(Ferrolune, RobotzRepeatsWithTheHopPeriod) {
  const std::vector<float> output = ProcessMonoInBlocks(plugin, Sine(440.0, 0.5, 88200));
  // The first of the two seconds is dropped as run-in. A 440 Hz tone has a period of about 100.2
  // samples, so 256 samples are about 2.55 periods: the input itself does not repeat at this lag,
  // and only the effect can make the output do so.
  const std::span<const float> steady = std::span<const float>(output).subspan(44100);
  EXPECT_GT(Rms(steady), 0.01);
  EXPECT_GE(Autocorrelation(steady, 256), 0.99);
}

// Full smoothing keeps every channel's amplitude: the sound goes on after the voice stops.
TEST_F(Ferrolune, FullSmoothingFreezesTheAmplitudes) {
  const std::vector<float> voiced = ProcessMonoInBlocks(plugin, Sine(440.0, 0.5, 44100));
  // The voice has to come first, at the smoothing of 0 that "Robotz" starts with, so that the
  // channels have amplitudes to hold. Levels are taken over the second half of each run, which
  // leaves out the change from one state to the next.
  plugin.setParameter(2, 1.0f);
  const std::vector<float> after = ProcessMonoInBlocks(plugin, std::vector<float>(44100, 0.0f));
  const double level = Rms(std::span<const float>(voiced).subspan(22050));
  EXPECT_NEAR(Rms(std::span<const float>(after).subspan(22050)), level, 0.05 * level);

  // Releasing the smoothing on the same silent input must let the sound die, which shows that the
  // parameter was holding it.
  plugin.setParameter(2, 0.0f);
  const std::vector<float> released = ProcessMonoInBlocks(plugin, std::vector<float>(44100, 0.0f));
  EXPECT_LT(Rms(std::span<const float>(released).subspan(22050)), 1e-4 * level);
}

TEST_F(Ferrolune, AccumulatingProcessAddsWhatReplacingWrites) {
  // Processing advances the phases and the modulator, so the two forms need separate instances in
  // the same state; a second pass through one instance would give different samples.
  auto twin = plugintest::StartPlugin(kPath);
  for (PluginHarness* p : {&plugin, twin.get()}) p->dispatch(effSetProgram, 0, 2);
  const std::vector<float> input = plugintest::Noise(6000, 11, 0.5);
  const auto [replaced, added] = plugintest::RunBothProcessForms(plugin, *twin, {input}, 0.0f, 0.25f);
  for (std::size_t i = 0; i < 6000; ++i) {
    // The accumulating outputs start at 0.25, and that offset must still be there under the
    // rendered sample.
    ASSERT_FLOAT_EQ(added[0][i], replaced[0][i] + 0.25f) << i;
    ASSERT_FLOAT_EQ(added[1][i], replaced[1][i] + 0.25f) << i;
  }
}

TEST_F(Ferrolune, OutOfRangeValuesKeepTheSoundFinite) {
  // The effect stores these values unchanged and clamps them when it reads them for rendering.
  const float values[] = {NAN, 40.0f, -7.0f, INFINITY, NAN};
  for (int i = 0; i < 5; ++i) plugin.setParameter(i, values[i]);
  // A rate of 0 reaches the effect's stored rate but not the processor, which keeps the one from
  // its setup.
  plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 0.0f);
  const std::vector<float> output = ProcessMonoInBlocks(plugin, plugintest::Noise(20000, 11, 0.5));
  for (float y : output) ASSERT_TRUE(std::isfinite(y));
  // Silence would pass the finiteness check as well, so some output is required too.
  EXPECT_GT(Rms(std::span<const float>(output).subspan(kDelay)), 0.0);
}

}  // namespace

// The built Pellix.so loaded through the test harness as hosts load it: its record, names,
// parameters and programs through the dispatcher, and its sound with and without a transport.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugins/pellix/pellix_test_reference.h"
#include "plugins/support/testing/plugin_record.h"
#include "plugins/support/testing/plugin_runner.h"

namespace pellix {
namespace {

using plugintest::PeakMagnitude;
using plugintest::PluginHarness;
using plugintest::StartPlugin;

// The tests load instances from this one path. Where two outputs are compared, any difference
// therefore comes from instance or host state, not from a different module.
const std::string kPluginPath = plugintest::PluginPath("Pellix");

// Runs stereo input through processReplacing in blocks of 512, moving the host's song position
// on while its transport plays. Returns left and right.
std::vector<std::vector<float>> RunBlocks(PluginHarness& plugin, const std::vector<float>& left,
                                          const std::vector<float>& right) {
  // Index 0 collects left and index 1 right. The loop below is bounded by left alone, so right
  // must be at least as long. The last block takes what remains: 44100 samples give 86 blocks of
  // 512 and one of 68.
  std::vector<std::vector<float>> result(2);
  for (std::size_t done = 0; done < left.size(); done += 512) {
    const std::size_t n = std::min<std::size_t>(512, left.size() - done);
    std::vector<std::vector<float>> inputs{{left.begin() + done, left.begin() + done + n},
                                           {right.begin() + done, right.begin() + done + n}};
    // Starts empty for each block. The harness must hand back two channels here, because both are
    // read and appended right after the call.
    std::vector<std::vector<float>> outputs;
    plugin.processReplacing(inputs, outputs, static_cast<VstInt32>(n));
    for (int channel = 0; channel < 2; ++channel)
      result[channel].insert(result[channel].end(), outputs[channel].begin(), outputs[channel].end());
    // The position moves after the block, so the plugin sees the position of the block's first
    // sample. The step is in quarter notes and assumes 44100 Hz: 512 samples at tempo 120 add 512
    // * 120 / 60 / 44100, about 0.0232. It is kept in the harness, so repeated calls carry on from
    // where the last one stopped.
    if (plugin.timeInfo.flags & kVstTransportPlaying)
      plugin.timeInfo.ppqPos += n * plugin.timeInfo.tempo / 60.0 / 44100.0;
  }
  return result;
}

TEST(PellixPlugin, RecordNamesAndCapabilities) {
  auto plugin = StartPlugin(kPluginPath);
  ASSERT_TRUE(plugin->isLoaded());
  AEffect* effect = plugin->effect();
  EXPECT_EQ(plugin->entryName(), "VSTPluginMain");
  // Replacing processing, a VU meter and an editor; no chunks, no mono or synth flags.
  plugintest::ExpectRecord(*effect, {.uniqueID = VstFourCharCode('K', 'p', 'L', 'z'),
                                     .programs = 54,
                                     .params = 71,
                                     .inputs = 2,
                                     .outputs = 2,
                                     .flags = effFlagsHasEditor | effFlagsCanReplacing | effFlagsHasVu});
  // Null beforehand, so the check after the call proves that the plugin supplied the rectangle.
  // Its size matters to the drawing code, which uses fixed background coordinates as far right as
  // 427 and as far down as 314.
  ERect* rect = nullptr;
  EXPECT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, 435);
  EXPECT_EQ(rect->bottom - rect->top, 323);
  EXPECT_EQ(plugin->effectName(), "Ostrawick Pellix");
  EXPECT_EQ(plugin->vendorString(), "Ostrawick");
  EXPECT_EQ(plugin->productString(), "Pellix VST");
  EXPECT_EQ(plugin->dispatch(effGetVendorVersion), 1000);
  EXPECT_EQ(plugin->dispatch(effGetPlugCategory), kPlugCategEffect);
  for (const char* yes : {"plugAsChannelInsert", "2in2out", "hasVu", "mixDryWet"}) EXPECT_EQ(plugin->canDo(yes), 1);
  for (const char* no : {"receiveVstTimeInfo", "receiveVstMidiEvent", ""}) EXPECT_EQ(plugin->canDo(no), -1);

  VstPinProperties pin{};
  // Pin indices count from 0: 1 is the second of the two inputs, and the 2 asked of the outputs
  // below is the first index past the end.
  EXPECT_EQ(plugin->dispatch(effGetInputProperties, 1, 0, &pin), 1);
  EXPECT_STREQ(pin.label, "Vstx 2");
  EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
  // A marker text in the structure shows that a refused index returns 0 and also leaves the
  // caller's label alone.
  std::strcpy(pin.label, "untouched");
  EXPECT_EQ(plugin->dispatch(effGetOutputProperties, 2, 0, &pin), 0);
  EXPECT_STREQ(pin.label, "untouched");

  // Built directly, with 0 as the second argument, since this load has to fail and the other tests
  // need a loaded plugin.
  PluginHarness oldHost(kPluginPath, 0);
  EXPECT_FALSE(oldHost.isLoaded());
}

TEST(PellixPlugin, ParametersAndProgramsThroughTheDispatcher) {
  auto plugin = StartPlugin(kPluginPath);
  ASSERT_TRUE(plugin->isLoaded());
  // Every host parameter by its family and unit.
  const std::vector<std::string> unitFamilies = {"X-offset %", "Y-offset %", "Z-offset %", "X-depth %", "Y-depth %",
                                                 "Z-depth %",  "X-rate %",   "Y-rate %",   "Z-rate %",  "PanSpread %",
                                                 "shape X%",   "shape Y%",   "shape Z%",   "LEVEL %"};
  // The first 56 parameters are 14 families of four units, at index 4 * family + unit. "PanSpread
  // %" is family 9, so its first unit is 36, and "LEVEL %" ends the run at 55. With the names
  // checked after this loop, indices 0 to 70 are all covered, so inserting a parameter shifts
  // names and fails here.
  for (std::size_t family = 0; family < unitFamilies.size(); ++family)
    for (int unit = 0; unit < 4; ++unit) {
      std::string name = unitFamilies[family];
      name.replace(name.find('%'), 1, std::to_string(unit + 1));
      EXPECT_EQ(plugin->parameterName(VstInt32(4 * family + unit)), name);
    }
  for (int unit = 0; unit < 4; ++unit) {
    EXPECT_EQ(plugin->parameterName(60 + unit), "EnvDepth " + std::to_string(unit + 1));
    EXPECT_EQ(plugin->parameterName(66 + unit), "FX " + std::to_string(unit + 1));
  }
  for (int unit = 0; unit < 3; ++unit)
    EXPECT_EQ(plugin->parameterName(56 + unit), "series " + std::to_string(unit + 1));
  EXPECT_EQ(plugin->parameterName(59), "phase invert");
  EXPECT_EQ(plugin->parameterName(64), "xfade type");
  EXPECT_EQ(plugin->parameterName(65), "wet/dry");
  EXPECT_EQ(plugin->parameterName(70), "cycle");
  EXPECT_EQ(plugin->parameterName(36), "PanSpread 1");
  EXPECT_EQ(plugin->parameterDisplay(36), "-1.000");
  EXPECT_EQ(plugin->parameterDisplay(24), "16x");  // 0.68
  EXPECT_EQ(plugin->parameterDisplay(64), "Equal Power");
  EXPECT_EQ(plugin->parameterLabel(70), " ");
  // 71 is the first index past the end: the plugin answers with a fixed text instead of reading
  // beyond its table.
  EXPECT_EQ(plugin->parameterName(71), "Id error!");
  EXPECT_EQ(plugin->programName(), "Pellix One");
  EXPECT_EQ(plugin->programNameIndexed(38), "Pong!");
  // 54 is one past the last program. The call passes no buffer, so the index has to be refused
  // before any name is written.
  EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, 54, 0, nullptr), 0);

  plugin->dispatch(effSetProgram, 0, 51);
  EXPECT_EQ(plugin->dispatch(effGetProgram), 51);
  EXPECT_EQ(plugin->programName(), "Megasmear");
  // Index 69 is 66 + 3, the fourth unit's effect. It reads back as 14, so host values are not
  // confined to 0..1 for this parameter.
  EXPECT_FLOAT_EQ(plugin->getParameter(69), 14.0f);  // "FX 4": Peak
  EXPECT_FLOAT_EQ(plugin->getParameter(59), 1.0f);
  plugin->dispatch(effSetProgram, 0, 54);  // out of range: ignored
  EXPECT_EQ(plugin->dispatch(effGetProgram), 51);

  char longName[80] = "Megasmear, but with a much longer name than fits";
  plugin->dispatch(effSetProgramName, 0, 0, longName);
  // 23 characters survive, which with the terminating zero fill the 24 bytes VST 2 allows for a
  // program name.
  EXPECT_EQ(plugin->programName(), "Megasmear, but with a m");

  plugin->setParameter(2, 0.25f);
  EXPECT_FLOAT_EQ(plugin->getParameter(2), 0.25f);
  // Offsets moved through the editor channel reach the host as automation.
  plugin->setParameter(116, 0.75f);
  // One entry only: the plain write to index 2 above was not reported, while the write to 116 was,
  // under the host index 0 (X-offset 1).
  ASSERT_EQ(plugin->automations.size(), 1u);
  EXPECT_EQ(plugin->automations[0].index, 0);
  EXPECT_FLOAT_EQ(plugin->automations[0].value, 0.75f);
}

TEST(PellixPlugin, ReplacingOverwritesAndAccumulatingAdds) {
  auto plugin = StartPlugin(kPluginPath);
  ASSERT_TRUE(plugin->isLoaded());
  // A second fresh instance, so that neither processing form starts from state the other left
  // behind.
  auto reference = StartPlugin(kPluginPath);
  const auto input = plugintest::CongruentialNoise(256, 2);
  const auto [replaced, added] = plugintest::RunBothProcessForms(*reference, *plugin, {input, input}, 5.0f, 5.0f);
  // The comparison is exact because the expected value is the same float sum: a replaced sample of
  // 0.25 must appear as 5.25 in the accumulated output.
  for (int channel = 0; channel < 2; ++channel)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(added[channel][i], replaced[channel][i] + 5.0f) << i;
}

// Gives one reading after each 512-sample block. The input is silence, so a change between
// readings cannot come from the sound.
std::vector<float> UnitYOverTime(PluginHarness& plugin, int blocks) {
  std::vector<float> values;
  const std::vector<float> silence(512, 0.0f);
  for (int b = 0; b < blocks; ++b) {
    RunBlocks(plugin, silence, silence);
    values.push_back(plugin.getParameter(108));  // unit 1's Y position, as the editor reads it
  }
  return values;
}

TEST(PellixPlugin, ModulationMovesWithAPlayingTransportOnly) {
  // Program 0 sweeps unit 1's Y with a cosine LFO at 16 cycles per modulation cycle.
  auto withoutTime = StartPlugin(kPluginPath);
  withoutTime->timeInfoAvailable = false;
  const auto still = UnitYOverTime(*withoutTime, 40);
  for (float y : still) EXPECT_EQ(y, still.front());

  auto stopped = StartPlugin(kPluginPath);
  // A position away from the start, so the test also shows that the position alone, without the
  // playing flag, does not move the unit.
  stopped->timeInfo.ppqPos = 5.0;
  // Compared with the first instance's value: a stopped transport must give the same resting
  // position as no time information at all.
  for (float y : UnitYOverTime(*stopped, 40)) EXPECT_EQ(y, still.front());

  auto playing = StartPlugin(kPluginPath);
  // Added to the harness's flags rather than assigned, to keep whatever else is set. RunBlocks
  // tests this flag too, so without it the song position would stand still.
  playing->timeInfo.flags |= kVstTransportPlaying;
  const auto moving = UnitYOverTime(*playing, 40);
  const auto [low, high] = std::minmax_element(moving.begin(), moving.end());
  // The limit is well under the full swing, since 40 readings, one per block, need not land on the
  // extremes.
  EXPECT_GT(*high - *low, 0.3f);  // depth 0.75 swings Y by up to 0.5
}

TEST(PellixPlugin, FreshInstancesAreBitIdentical) {
  // Different seeds for left and right, so that the two channels carry different signals and a
  // mix-up between them can show.
  const auto left = plugintest::CongruentialNoise(44100, 11), right = plugintest::CongruentialNoise(44100, 12);
  for (const int program : {0, 12, 15, 53}) {
    std::vector<std::vector<float>> outputs[2];
    for (auto& output : outputs) {
      // Created inside the loop, so each run begins with new plugin state and a new harness
      // position. Reusing one instance would compare a first pass with a second.
      auto plugin = StartPlugin(kPluginPath);
      ASSERT_TRUE(plugin->isLoaded());
      plugin->timeInfo.tempo = 140.0;
      plugin->timeInfo.flags |= kVstTransportPlaying;
      plugin->dispatch(effSetProgram, 0, program);
      output = RunBlocks(*plugin, left, right);
    }
    // Vector equality compares sample by sample without tolerance, and a NaN in either output
    // would fail it, since NaN is unequal to itself.
    EXPECT_EQ(outputs[0], outputs[1]) << program;
  }
}

// A sine whose frequency rises exponentially. The phase is summed step by step, so the wave stays
// continuous while the frequency changes. From 20 to 20000 the middle sample is at 20 *
// sqrt(1000), about 632 Hz. The end frequency is approached but not reached, as i stays below
// count.
std::vector<float> Sweep(std::size_t count, double from, double to) {
  std::vector<float> signal(count);
  double phase = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    phase += 2.0 * test::kPi * from * std::pow(to / from, double(i) / count) / 44100.0;
    signal[i] = static_cast<float>(std::sin(phase));
  }
  return signal;
}

TEST(PellixPlugin, EveryProgramStaysFiniteAndBounded) {
  auto input = plugintest::CongruentialNoise(44100, 5);
  const auto sweep = Sweep(44100, 20.0, 20000.0);
  input.insert(input.end(), sweep.begin(), sweep.end());
  auto plugin = StartPlugin(kPluginPath);
  ASSERT_TRUE(plugin->isLoaded());
  plugin->timeInfo.flags |= kVstTransportPlaying;
  // One instance plays all the programs in turn, so anything a program leaves in the plugin runs
  // into the next. The time information setting carries over too: program 1 turns it off for its
  // mono run, and program 2's stereo run still has it off.
  for (int program = 0; program < 54; ++program) {
    plugin->dispatch(effSetProgram, 0, program);
    for (const auto& channel : RunBlocks(*plugin, input, input)) {
      // Checked before the peak, because a NaN compares false with everything and could slip
      // through a search for the maximum.
      ASSERT_TRUE(std::all_of(channel.begin(), channel.end(), [](float x) { return std::isfinite(x); })) << program;
      EXPECT_LT(PeakMagnitude(channel), 16.0) << program;
    }
    // The system's host: the voice in input 0 only, no time information.
    plugin->timeInfoAvailable = program % 2 == 0;
    const auto mono = plugin->processMono(std::vector<float>(input.begin(), input.begin() + 4096));
    ASSERT_TRUE(std::all_of(mono.begin(), mono.end(), [](float x) { return std::isfinite(x); })) << program;
  }
}

// A host that sets an unusable sample rate leaves the filters at the default rate instead of
// poisoning them with NaN.
TEST(PellixPlugin, UnusableSampleRatesKeepTheOutputFinite) {
  const auto input = plugintest::CongruentialNoise(8192, 9);
  // Zero and a negative rate are caught by a simple comparison, but NaN is neither above nor below
  // zero, so it is a case of its own.
  for (const float rate : {0.0f, -44100.0f, std::nanf("")}) {
    auto plugin = StartPlugin(kPluginPath);
    ASSERT_TRUE(plugin->isLoaded());
    plugin->dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    const auto output = plugin->processMono(input);
    ASSERT_TRUE(std::all_of(output.begin(), output.end(), [](float x) { return std::isfinite(x); })) << rate;
    // Finite output alone would also be met by silence, so some sound must still come through.
    EXPECT_GT(PeakMagnitude(output), 0.01) << rate;
  }
}

}  // namespace
}  // namespace pellix

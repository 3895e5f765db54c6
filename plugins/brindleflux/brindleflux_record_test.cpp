// The plug-in's record as a host sees it: identity, parameters, programs, chunks, MIDI and the
// host's transport.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/brindleflux/test_support/effect_fixture.h"
#include "plugins/support/testing/plugin_fixture.h"

namespace brindleflux {
namespace {

using plugintest::ProcessStereoInBlocks;
using test::Effect;
using vocilex::vsttest::PluginHarness;

// Googletest constructs this fixture anew for each TEST_F, so a test sets up the program,
// parameters and transport it needs and relies on nothing an earlier one changed.
class BrindlefluxRecord : public plugintest::StartedPluginTest {
 protected:
  BrindlefluxRecord() : StartedPluginTest(test::kPluginPath) {}
};

// Hosts find the plug-in of a saved project by its uniqueID and address parameters by number. The
// counts are literals, not kNumPrograms and kNumParams, so that changing a constant fails here.
TEST_F(BrindlefluxRecord, FreshInstanceIdentifiesItself) {
  const AEffect* e = plugin.effect();
  EXPECT_EQ(e->numPrograms, 6);
  EXPECT_EQ(e->numParams, 31);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->uniqueID, VstFourCharCode('B', 'F', 'X', '0'));
  EXPECT_EQ(e->initialDelay, 9);
  EXPECT_NE(e->flags & effFlagsProgramChunks, 0);
  EXPECT_NE(e->flags & effFlagsCanReplacing, 0);
  EXPECT_NE(e->flags & effFlagsCanMono, 0);
  EXPECT_EQ(e->flags & effFlagsIsSynth, 0);
  EXPECT_EQ(e->flags & effFlagsHasVu, 0);
  EXPECT_NE(e->flags & effFlagsHasEditor, 0);
  EXPECT_EQ(plugin.dispatch(effEditGetRect), 0);
  EXPECT_EQ(plugin.dispatch(effGetVendorVersion), 106);
  EXPECT_EQ(plugin.dispatch(effGetPlugCategory), kPlugCategEffect);
  EXPECT_EQ(plugin.effectName(), "brindleflux");
  EXPECT_EQ(plugin.productString(), "brindleflux");
  EXPECT_EQ(plugin.vendorString(), "Orvalis Plugs");
  EXPECT_EQ(plugin.programName(), "MIDI-Controlled RingMod");
  EXPECT_EQ(plugin.dispatch(effGetProgram), 0);
  EXPECT_EQ(plugin.dispatch(effGetVu), 0);
  for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"}) {
    EXPECT_EQ(plugin.canDo(yes), 1) << yes;
  }
  // In VST an answer of -1 is a firm no, while 0 would mean "don't know".
  EXPECT_EQ(plugin.canDo("2in2out"), -1);
  EXPECT_EQ(plugin.canDo(""), -1);
}

// A plain TEST, because the fixture starts a plug-in and here none may come up: the harness gets 0
// as the host version, and the load has to fail.
TEST(BrindlefluxEntry, RefusesAHostWithoutVersion) {
  PluginHarness plugin(test::kPluginPath, 0);
  EXPECT_FALSE(plugin.isLoaded());
}

// Texts are compared with their padding, and "-oo" stands for the logarithm of 0. Several values
// sit exactly on the thresholds of the signal path: 0.33 is no longer below 0.33, so it reads RM,
// and 0.66 reads FM. The speeds run from a quarter to four times, and the oscillator display is
// the value times 2000, so 0.5 gives 1000.
TEST_F(BrindlefluxRecord, ParameterNamesLabelsAndDisplays) {
  struct Case {
    Param index;
    float value;
    const char *name, *label, *display;
  } cases[] = {
      {kLevel, 1, " Level  ", "   dB   ", "0.000000"},
      {kMix, 0, "  Mix   ", "    %   ", "-oo"},
      {kModType, 0.33f, "Mod Type", "        ", "   RM   "},
      {kModType, 0.66f, "Mod Type", "        ", "   FM   "},
      {kModSource, 0.2f, "M.Source", "        ", "WaveFile"},
      {kCarSource, 0.9f, "C.Source", "        ", " Input  "},
      {kNice, 0.5f, "  Nice  ", "        ", "   On   "},
      {kWaveSpeed, 1, " wf RTS ", "    %   ", "4.000000"},
      {kInputSpeed, 0, " ai RTS ", "    %   ", "0.250000"},
      {kOscFreq, 0.5f, "osc Freq", "   Hz   ", "1000.000"},
      {kOscFreq, 0, "osc Freq", "   Hz   ", "0.000000"},
      {kOscType, 0.5f, "osc Type", "        ", "  squ   "},
      {kOscType, 0.75f, "osc Type", "        ", "  s/h   "},
      {kInputChannel, 0.49f, "ai Chan ", "        ", "  Left  "},
      {kOldMode, 0, "Old Mode", "  Ssh!  ", "   Off  "},
  };
  for (const Case& c : cases) {
    plugin.setParameter(c.index, c.value);
    EXPECT_EQ(plugin.parameterName(c.index), c.name);
    EXPECT_EQ(plugin.parameterLabel(c.index), c.label);
    EXPECT_EQ(plugin.parameterDisplay(c.index), c.display) << c.index << " = " << c.value;
  }
  // 31 is the first index past the parameters and 32 the editor's reload request, so neither
  // leaves a value that getParameter could return.
  for (VstInt32 outside : {-1, 31, 32, 1000}) {
    EXPECT_EQ(plugin.parameterName(outside), "");
    EXPECT_EQ(plugin.parameterDisplay(outside), "");
    plugin.setParameter(outside, 0.7f);
    EXPECT_EQ(plugin.getParameter(outside), 0.0f);
  }
}

// NaN needs care of its own, since it compares false with both limits and would slip through
// std::clamp. It becomes 0, and infinity becomes the upper limit 1.
TEST_F(BrindlefluxRecord, ParameterValuesAreClampedIntoRange) {
  const struct { float given, kept; } cases[] = {{0.25f, 0.25f}, {1.5f, 1}, {-0.5f, 0}, {NAN, 0}, {INFINITY, 1}};
  for (const auto& c : cases) {
    plugin.setParameter(kLevel, c.given);
    EXPECT_EQ(plugin.getParameter(kLevel), c.kept) << c.given;
    // The stored program is checked too: it is what a chunk saves, while the audio thread reads
    // the separate live values.
    EXPECT_EQ(test::CurrentProgram(plugin).values[kLevel], c.kept) << c.given;
  }
}

TEST_F(BrindlefluxRecord, ProgramsHoldTheFactoryValuesAndNames) {
  const char* names[] = {"MIDI-Controlled RingMod", "Tempo-Sync Tremolo", "Envelope->Osc Freq",
                         "Self-Modulation",         "Freq Mod of AI",     "WaveFile Env Mod"};
  for (int k = 0; k < 6; ++k) {
    plugin.dispatch(effSetProgram, 0, k);
    EXPECT_EQ(plugin.programName(), names[k]);
    for (int i = 0; i < kNumParams; ++i) {
      EXPECT_EQ(plugin.getParameter(i), kFactoryValues[k][i]) << k << "/" << i;
    }
  }
  // The loop compares the plug-in with the table it is built from, so an edited table would still
  // pass; these literals pin two of its entries.
  EXPECT_FLOAT_EQ(kFactoryValues[2][kModLevel], 0.35f);
  EXPECT_FLOAT_EQ(kFactoryValues[4][kOscFreq], 0.33f);

  // Changes stay with their program.
  plugin.dispatch(effSetProgram, 0, 1);
  // The factory value is 1, so finding 0.125 again after the detour through program 2 shows that
  // the edit went into program 1's record and not only into the live values.
  plugin.setParameter(kMix, 0.125f);
  plugin.dispatch(effSetProgram, 0, 2);
  EXPECT_EQ(plugin.getParameter(kMix), 1.0f);
  plugin.dispatch(effSetProgram, 0, 1);
  EXPECT_EQ(plugin.getParameter(kMix), 0.125f);

  // Numbers outside the bank: the host layer refuses them, a direct call selects program 0.
  plugin.dispatch(effSetProgram, 0, 7);
  EXPECT_EQ(plugin.dispatch(effGetProgram), 1);
  Effect(plugin).setProgram(-1);
  EXPECT_EQ(plugin.programName(), names[0]);
  Effect(plugin).setProgram(6);
  EXPECT_EQ(plugin.dispatch(effGetProgram), 0);
}

TEST_F(BrindlefluxRecord, ProgramNamesAndCopies) {
  plugin.dispatch(effSetProgram, 0, 2);
  char init[] = "Init";
  plugin.dispatch(effSetProgramName, 0, 0, init);
  // The name "Init" gets the program's number, counted from 1, so index 2 becomes "Init 3".
  EXPECT_EQ(plugin.programName(), "Init 3");
  char long_name[] = "A name far longer than the twenty-three characters";
  plugin.dispatch(effSetProgramName, 0, 0, long_name);
  // The name field has 24 bytes, which leaves 23 characters beside the terminating zero.
  EXPECT_EQ(plugin.programName(), std::string(long_name, 23));
  EXPECT_EQ(plugin.programNameIndexed(0), "");

  // Program 4 has Old Mode at 0 and another name in the factory bank, so the checks after the
  // switch hold only if the copy took the edited values and the name.
  plugin.setParameter(kOldMode, 1);
  EXPECT_EQ(plugin.dispatch(effCopyProgram, 4), 1);
  EXPECT_EQ(plugin.dispatch(effCopyProgram, 6), 0);
  EXPECT_EQ(plugin.dispatch(effCopyProgram, -1), 0);
  plugin.dispatch(effSetProgram, 0, 4);
  EXPECT_EQ(plugin.programName(), std::string(long_name, 23));
  EXPECT_EQ(plugin.getParameter(kOldMode), 1.0f);
}

TEST_F(BrindlefluxRecord, BankAndProgramChunksRoundTrip) {
  // Copied before any edit, since it serves both as the chunk to restore and as the expected
  // result.
  const BrindlefluxBank factory = test::Bank(plugin);
  const auto* bytes = reinterpret_cast<const char*>(&factory);
  // The offsets are literals because saved projects depend on them: 212 + 188 = 400 is the name of
  // program 1, 124 the path of program 0, and 2 * 212 = 424 the Level of program 2.
  EXPECT_STREQ(bytes + 212 + 188, "Tempo-Sync Tremolo");
  EXPECT_STREQ(bytes + 124, " ");
  float level_of_2;
  std::memcpy(&level_of_2, bytes + 2 * 212, 4);
  EXPECT_EQ(level_of_2, 0.5f);

  // Change everything, then restore the bank: values, names and the current program return.
  plugin.dispatch(effSetProgram, 0, 3);
  plugin.setParameter(kMix, 0.3f);
  char renamed[] = "Renamed";
  plugin.dispatch(effSetProgramName, 0, 0, renamed);
  // The bank chunk carries no program number, as 6 * 212 already makes up its 1272 bytes. The
  // selection therefore stays at 3, whose restored name is read next.
  EXPECT_EQ(test::SetChunk(plugin, &factory, sizeof factory, false), 1);
  EXPECT_EQ(plugin.getParameter(kMix), 1.0f);
  EXPECT_EQ(plugin.programName(), "Self-Modulation");
  // This compares the bytes behind each text's terminating zero as well, so loading a chunk must
  // not tidy up the tails of valid texts.
  EXPECT_EQ(std::memcmp(&factory, &test::Bank(plugin)[0], sizeof factory), 0);

  // A program chunk lands on the current program only.
  BrindlefluxProgram program = test::CurrentProgram(plugin);
  // The chunk starts from program 3 but is loaded into program 5, so program 3 must keep its
  // factory value of 0.
  program.values[kOscType] = 0.8f;
  std::strcpy(program.name, "Mine");
  plugin.dispatch(effSetProgram, 0, 5);
  EXPECT_EQ(test::SetChunk(plugin, &program, sizeof program, true), 1);
  EXPECT_EQ(plugin.programName(), "Mine");
  EXPECT_EQ(plugin.getParameter(kOscType), 0.8f);
  EXPECT_EQ(test::Bank(plugin)[3].values[kOscType], 0.0f);

  // Giving the plug-in its own memory back is harmless.
  void* own = nullptr;
  // Index 0 asks for the bank. The pointer returned refers to the plug-in's memory, so the load
  // that follows may have the same bytes as source and destination.
  const auto size = plugin.dispatch(effGetChunk, 0, 0, &own);
  EXPECT_EQ(plugin.dispatch(effSetChunk, 0, size, own), 1);
  EXPECT_EQ(plugin.programName(), "Mine");
}

TEST_F(BrindlefluxRecord, RefusesChunksOfOtherSizes) {
  plugin.setParameter(kMix, 0.75f);
  const BrindlefluxBank before = test::Bank(plugin);
  // Longer than the largest size tried, so even the 1273-byte case stays inside the buffer. Its
  // zeros would change Mix if a refused chunk were applied in part.
  std::vector<char> data(1300, 0);
  const struct {
    size_t size;
    bool preset;
  } cases[] = {{1271, false}, {1273, false}, {212, false}, {1272, true}, {211, true}, {0, true}};
  // The sizes are one byte off either way, or right for the other kind of chunk: 212 bytes offered
  // as a bank, 1272 as a program.
  for (const auto& c : cases) {
    EXPECT_EQ(test::SetChunk(plugin, data.data(), c.size, c.preset), 0) << c.size;
  }
  EXPECT_EQ(test::SetChunk(plugin, nullptr, 1272, false), 0);
  EXPECT_EQ(std::memcmp(&before, &test::Bank(plugin)[0], sizeof before), 0);
  EXPECT_EQ(plugin.getParameter(kMix), 0.75f);
}

// A saved chunk is outside input: a name without its terminating zero is cut at the end of its
// field, a path without one is dropped (cut, it would name another file), hostile values are
// clamped, and the source stays silent.
TEST_F(BrindlefluxRecord, HostileChunksAreTamed) {
  BrindlefluxBank bank{};
  // Four bytes of 0x41 read as a float of about 12.08, so the parameters not overwritten below lie
  // above the range too.
  std::memset(&bank, 'A', sizeof bank);  // every float is 2.8e-15-ish, every text unterminated
  for (BrindlefluxProgram& program : bank) {
    program.values[kLevel] = NAN;
    program.values[kMix] = -7;
    program.values[kNice] = 1e30f;
  }
  ASSERT_EQ(test::SetChunk(plugin, &bank, sizeof bank, false), 1);
  EXPECT_EQ(plugin.programName(), std::string(23, 'A'));
  EXPECT_STREQ(Effect(plugin).GetWaveFileName(), " ");
  // All six programs are checked, because a bad text in one that is not selected would only
  // surface at a later program change.
  for (const BrindlefluxProgram& program : test::Bank(plugin)) {
    EXPECT_STREQ(program.path, " ");
    EXPECT_EQ(std::string(program.name), std::string(23, 'A'));
  }
  EXPECT_EQ(plugin.getParameter(kLevel), 0.0f);
  EXPECT_EQ(plugin.getParameter(kMix), 0.0f);
  EXPECT_EQ(plugin.getParameter(kNice), 1.0f);
  const plugintest::StereoOutput out = ProcessStereoInBlocks(plugin, std::vector<float>(2048, 0.5f));
  // The recursive output filters keep their state, so a NaN let in once would stay. ASSERT stops
  // at the first bad sample instead of reporting each one.
  for (float s : out.left) ASSERT_TRUE(std::isfinite(s));
}

TEST_F(BrindlefluxRecord, WaveFileNamesMustFitTheirField) {
  // True means that the path fits and was stored; it says nothing about whether such a file
  // exists.
  EXPECT_TRUE(Effect(plugin).SetWaveFileName("/tmp/short.wav"));
  EXPECT_STREQ(Effect(plugin).GetWaveFileName(), "/tmp/short.wav");
  // 63 characters and the terminating zero fill the 64-byte field exactly.
  const std::string longest(63, 'x');
  EXPECT_TRUE(Effect(plugin).SetWaveFileName(longest.c_str()));
  EXPECT_EQ(Effect(plugin).GetWaveFileName(), longest);
  // One more and the file would be another file's name: refused, the old path stays.
  EXPECT_FALSE(Effect(plugin).SetWaveFileName((longest + "y").c_str()));
  EXPECT_EQ(Effect(plugin).GetWaveFileName(), longest);
  EXPECT_FALSE(Effect(plugin).SetWaveFileName(nullptr));
}

TEST_F(BrindlefluxRecord, MidiMovesParametersAndPrograms) {
  using H = PluginHarness;
  plugin.dispatch(effSetProgram, 0, 0);  // MIDI>Frq on, MIDI>Trg off
  plugin.sendMidi({H::midi(0x90, 60, 100)});
  // Note 60 is 440 * 2^(-9/12) = 261.6256 Hz, and the parameter covers 0 to 2000 Hz, hence the
  // factor 0.0005.
  EXPECT_NEAR(plugin.getParameter(kOscFreq), 261.6256f * 0.0005f, 1e-6);
  plugin.sendMidi({H::midi(0x93, 69, 1)});  // any channel
  EXPECT_NEAR(plugin.getParameter(kOscFreq), 0.22f, 1e-6);
  plugin.sendMidi({H::midi(0x90, 100, 127)});
  // Note 100 would be about 2637 Hz; it is held at 2000 Hz, which is the parameter's 1.
  EXPECT_EQ(plugin.getParameter(kOscFreq), 1.0f);
  // A note-on with velocity 0, a note-off, pitch bend, an unassigned controller and key pressure.
  // Had either note event counted, note 40 would have moved the frequency to about 0.041.
  for (auto ignored : {H::midi(0x90, 40, 0), H::midi(0x80, 40, 100), H::midi(0xE0, 0, 64), H::midi(0xB0, 14, 127),
                       H::midi(0xA0, 40, 100)}) {
    plugin.sendMidi({ignored});
    EXPECT_EQ(plugin.getParameter(kOscFreq), 1.0f);
  }
  EXPECT_EQ(plugin.getParameter(kTrigger), 0.0f);

  // Mostly the two ends of each controller range, where a shifted mapping shows first: 45 to 56
  // covers kCarLevel up to kWaveHostSync, then 57 skips kTrigger. The frequency and the trigger
  // have no controller; notes move them.
  const struct {
    int controller;
    Param parameter;
  } controllers[] = {{7, kLevel},        {1, kModLevel},         {45, kCarLevel},  {56, kWaveHostSync},
                     {57, kWaveListen},  {58, kOscType},         {63, kOscListen}, {75, kInputSpeed},
                     {79, kInputListen}, {85, kMidiToFrequency}, {87, kOldMode}};
  for (const auto& c : controllers) {
    plugin.sendMidi({H::midi(0xB5, c.controller, 64)});
    // 64 / 127 is about 0.504, just over the 0.5 threshold, so the switches among these parameters
    // are now on.
    EXPECT_FLOAT_EQ(plugin.getParameter(c.parameter), 64.0f / 127) << c.controller;
  }
  plugin.setParameter(kMidiToTrigger, 1);
  plugin.sendMidi({H::midi(0x90, 50, 90)});
  EXPECT_EQ(plugin.getParameter(kTrigger), 1.0f);
  // The note only raises the parameter. The first frame processed restarts the wave and clears it,
  // and does so before the listen modes return early, which matters because controller 57 has
  // switched wave listening on.
  ProcessStereoInBlocks(plugin, std::vector<float>(16, 0.0f));
  EXPECT_EQ(plugin.getParameter(kTrigger), 0.0f);  // fired once

  EXPECT_EQ(plugin.sendMidi({H::midi(0xC0, 3, 0)}), 1);
  EXPECT_EQ(plugin.programName(), "Self-Modulation");
  // A MIDI program number past the last is ignored, whereas setProgram called directly with one
  // selects program 0.
  plugin.sendMidi({H::midi(0xC2, 7, 0)});
  EXPECT_EQ(plugin.programName(), "Self-Modulation");
}

TEST_F(BrindlefluxRecord, BeatTriggerFollowsTheBars) {
  BrindlefluxEffect& effect = Effect(plugin);
  const struct {
    double bar_start, ppq;
    // Positions are in thousandths of a quarter note, and the remainder by the bar start must be
    // under 100. With a start of 4000, 4.05 leaves about 50 and fires, 4.2 leaves about 200 and
    // 7.5 leaves 3500. 8.099 still fires, as its remainder stays below 100.
    bool trigger;
  } cases[] = {{4, 4.05, true}, {4, 4.2, false}, {4, 8.099, true}, {4, 7.5, false}};
  for (const auto& c : cases) {
    plugin.timeInfo.barStartPos = c.bar_start;
    plugin.timeInfo.ppqPos = c.ppq;
    EXPECT_EQ(effect.IsBeatTrigger(), c.trigger) << c.bar_start << " " << c.ppq;
  }
  // The first bar starts at 0: one trigger until a later bar start clears the latch.
  plugin.timeInfo.barStartPos = 0;
  plugin.timeInfo.ppqPos = 0.05;
  EXPECT_TRUE(effect.IsBeatTrigger());
  EXPECT_FALSE(effect.IsBeatTrigger());
  plugin.timeInfo.barStartPos = 4;
  plugin.timeInfo.ppqPos = 2;
  // A position of 2000 within 4000 is no trigger, but the call itself matters: a nonzero bar start
  // clears the latch, so the first bar can fire again below.
  EXPECT_FALSE(effect.IsBeatTrigger());
  plugin.timeInfo.barStartPos = 0;
  plugin.timeInfo.ppqPos = 0.05;
  EXPECT_TRUE(effect.IsBeatTrigger());

  // Without valid bars, or without any time info, the effect answers false before it reads a
  // position or touches the latch.
  plugin.timeInfo.flags &= ~kVstBarsValid;
  EXPECT_FALSE(effect.IsBeatTrigger());
  plugin.timeInfo.flags |= kVstBarsValid;
  plugin.timeInfoAvailable = false;
  EXPECT_FALSE(effect.IsBeatTrigger());
}

}  // namespace
}  // namespace brindleflux

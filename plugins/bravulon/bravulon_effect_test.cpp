// The built Bravulon.so, loaded through the test harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plugins/support/testing/plugin_record.h"
#include "plugins/support/testing/plugin_runner.h"

namespace bravulon {
namespace {

using plugintest::PluginHarness;

const std::string kBravulon = plugintest::PluginPath("Bravulon");
// Traced through the curve: 200 * (3700 / 200)^0.25 = 200 * 2.07392 = 414.785.
constexpr double kBaseHz = 414.785;  // the Freq curve at the default 0.25

TEST(BravulonEffect, RecordAndHostAnswers) {
  auto plugin = plugintest::StartPlugin(kBravulon);
  const AEffect* effect = plugin->effect();
  plugintest::ExpectRecord(*effect,
                           {.uniqueID = VstFourCharCode('K', 'm', 'T', 'w'),
                            .programs = 5,
                            .params = 6,
                            .inputs = 2,
                            .outputs = 2,
                            .flags = effFlagsHasEditor | effFlagsHasVu | effFlagsCanMono | effFlagsCanReplacing});
  EXPECT_EQ(plugin->effectName(), "Bravulon");
  EXPECT_EQ(plugin->productString(), "Bravulon");
  EXPECT_EQ(plugin->vendorString(), "Tindlebrook");
  EXPECT_EQ(plugin->dispatch(effGetVendorVersion), 1000);
  for (const char* yes : {"plugAsChannelInsert", "receiveVstMidiEvent", "plugAsSend", "1in1out", "1in2out", "2in2out"})
    EXPECT_EQ(plugin->canDo(yes), 1) << yes;
  EXPECT_EQ(plugin->canDo("sendVstMidiEvent"), 0);
  EXPECT_EQ(plugin->canDo(""), 0);
  // Switching on asks the host for MIDI.
  EXPECT_TRUE(std::any_of(plugin->hostCalls.begin(), plugin->hostCalls.end(),
                          [](const auto& call) { return call.opcode == audioMasterWantMidi; }));

  VstParameterProperties properties{};
  EXPECT_EQ(plugin->dispatch(effGetParameterProperties, 3, 0, &properties), 1);
  EXPECT_STREQ(properties.label, "Frequency");
  EXPECT_STREQ(properties.shortLabel, "Frq");
  EXPECT_EQ(properties.flags, kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep);
  EXPECT_EQ(properties.minInteger, 1);
  EXPECT_EQ(properties.maxInteger, 100);
  EXPECT_EQ(properties.stepInteger, 1);
  EXPECT_EQ(properties.largeStepInteger, 10);
  EXPECT_EQ(plugin->dispatch(effGetParameterProperties, 1, 0, &properties), 0);

  // A host that answers audioMasterVersion with 0 is refused before an effect is built, so loading
  // has to fail here.
  PluginHarness oldHost(kBravulon, 0);
  EXPECT_FALSE(oldHost.isLoaded());
}

TEST(BravulonEffect, DefaultProgramTexts) {
  auto plugin = plugintest::StartPlugin(kBravulon);
  struct Row {
    const char *name, *label, *display;
    float value;
  };
  // Displays cut off the fraction instead of rounding: 414.785 Hz shows as 414, and Res 0.1 gives
  // 19 * 0.1 + 1 = 2.9, shown as 2.
  const Row rows[] = {{"Filter Type", "type", "LP", 0.0f},
                      {"Freq", "Hz", "414", 0.25f},
                      {"Res", "amt", "2", 0.1f},
                      {"Note amount", "amt", "0", 0.0f},
                      {"Note on/off", "on/off", "On", 1.0f},
                      {"Hang on/off", "on/off", "Off", 0.0f}};
  for (VstInt32 i = 0; i < 6; ++i) {
    EXPECT_EQ(plugin->parameterName(i), rows[i].name);
    EXPECT_EQ(plugin->parameterLabel(i), rows[i].label);
    EXPECT_EQ(plugin->parameterDisplay(i), rows[i].display);
    EXPECT_EQ(plugin->getParameter(i), rows[i].value);
  }
  // Index 6 is one past the last parameter. The three text calls must leave the host's buffer as
  // it was, not blank it.
  char text[32] = "untouched";
  for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) plugin->dispatch(opcode, 6, 0, text);
  EXPECT_STREQ(text, "untouched");

  struct Shown {
    VstInt32 index;
    float value;
    const char* display;
  };
  // The type is 3 * value cut to an integer: 0.33 gives 0.99, so LP, while 0.34 gives 1.02, so HP.
  // Notch therefore needs exactly 1.0, as 0.999 still gives 2.997. Values are clamped before they
  // are stored, so Res 1.5 shows the same as 1.0, and NaN shows the text of 0. For the switches,
  // anything other than 0 counts as on.
  const Shown shown[] = {{0, 0.33f, "LP"},  {0, 0.34f, "HP"}, {0, 0.67f, "BP"}, {0, 0.999f, "BP"}, {0, 1.0f, "Notch"},
                         {1, 1.0f, "3700"}, {1, 0.0f, "200"}, {2, 1.0f, "20"},  {2, 1.5f, "20"},   {2, NAN, "1"},
                         {3, 0.55f, "5"},   {4, 0.0f, "Off"}, {5, 0.01f, "On"}, {0, -4.0f, "LP"}};
  for (const Shown& s : shown) {
    plugin->setParameter(s.index, s.value);
    EXPECT_EQ(plugin->parameterDisplay(s.index), s.display) << s.index << " " << s.value;
  }
}

TEST(BravulonEffect, ProgramsNamesAndRecordOrder) {
  auto plugin = plugintest::StartPlugin(kBravulon);
  EXPECT_EQ(plugin->programName(), "Bravulon");
  // Both edits go into the record of program 0, the current one: Filter Type into slot 5 and Hang
  // on/off into slot 4. Program 2 must not see them.
  plugin->setParameter(0, 1.0f);
  plugin->setParameter(5, 1.0f);
  plugin->dispatch(effSetProgram, 0, 2);
  EXPECT_EQ(plugin->getParameter(0), 0.0f);
  char init[] = "Init";
  plugin->dispatch(effSetProgramName, 0, 0, init);
  // The current program's name is passed through HostProgramName together with its index, which
  // gives "Init 3" for index 2. The indexed query below returns the stored name unchanged.
  EXPECT_EQ(plugin->programName(), "Init 3");
  EXPECT_EQ(plugin->programNameIndexed(2), "Init");
  EXPECT_EQ(plugin->programNameIndexed(4), "Bravulon");
  char text[32] = "";
  EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, 5, 0, text), 0);
  // Selecting a program replays its record through setParameter, so the edits made before the
  // switch come back in both the values and the displayed type.
  plugin->dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(plugin->getParameter(0), 1.0f);
  EXPECT_EQ(plugin->getParameter(5), 1.0f);
  EXPECT_EQ(plugin->parameterDisplay(0), "Notch");
}

// The Freq curve at 0.25 gives 414.785 Hz and Res 0.1 a Q of 2.5: low-, high- and
// band-pass show gain Q at that corner, the notch none.
TEST(BravulonEffect, FilterTypesAtTheirCornerFrequency) {
  struct Case {
    float type;
    double gain;
  };
  // The type values land on 0, 1, 2 and 3 after 3 * value is cut to an integer. Each plug-in keeps
  // the default Freq and Res, so only the type differs between the cases.
  for (const Case& c : {Case{0.0f, 2.5}, Case{0.34f, 2.5}, Case{0.67f, 2.5}, Case{1.0f, 0.0}}) {
    const auto factory =
        plugintest::PluginFactory(kBravulon, [&c](PluginHarness& plugin) { plugin.setParameter(0, c.type); });
    EXPECT_NEAR(plugintest::GainAt(factory, kBaseHz), c.gain, 0.08) << c.type;
  }
}

// A notch makes the filter frequency easy to see: the gain there is near 0.
struct NoteCase {
  const char* what;
  // Any value other than 0 makes a note off leave the filter where it is.
  float hang;
  std::vector<VstMidiEvent> events;
  // Where the notch has to be once the events have been handled.
  double notchHz;
};

TEST(BravulonEffect, HeldNotesRaiseTheFilterFrequency) {
  const auto on = [](int note) { return PluginHarness::midi(0x90, note, 100); };
  // The release velocity of 64 has no effect: a 0x80 event is handled as velocity 0.
  const auto off = [](int note) { return PluginHarness::midi(0x80, note, 64); };
  // With Note amount at 1 a note adds 29 Hz per note number. Note 60 gives 1740 + 414.785 =
  // 2154.785 Hz; note 127 would give 3683 + 414.785 = 4097.785 Hz and is cut to 4000. The 0xB3
  // case also shows that the MIDI channel is ignored, since only the upper four bits of the status
  // are compared.
  const NoteCase cases[] = {
      {"note 60", 0.0f, {on(60)}, 29.0 * 60 + kBaseHz},
      {"note 127 is held at 4000 Hz", 0.0f, {on(127)}, 4000.0},
      {"note off returns", 0.0f, {on(60), off(60)}, kBaseHz},
      {"note on with velocity 0 is a note off", 0.0f, {on(60), PluginHarness::midi(0x90, 60, 0)}, kBaseHz},
      {"hang keeps the note", 0.01f, {on(60), off(60)}, 29.0 * 60 + kBaseHz},
      {"release of another note moves to it", 0.0f, {on(60), off(40)}, 29.0 * 40 + kBaseHz},
      {"all notes off", 0.0f, {on(60), PluginHarness::midi(0xB0, 123, 0)}, kBaseHz},
      {"mono mode on", 0.0f, {on(60), PluginHarness::midi(0xB3, 126, 1)}, kBaseHz},
      {"other controllers change nothing", 0.0f, {on(60), PluginHarness::midi(0xB0, 7, 0)}, 29.0 * 60 + kBaseHz},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The parameters must be set before the events are sent: Note amount is read when a note on
    // arrives and Hang when a note off arrives, and changing either later does not move the
    // filter.
    const auto factory = plugintest::PluginFactory(kBravulon, [&c](PluginHarness& plugin) {
      plugin.setParameter(0, 1.0f);  // notch
      plugin.setParameter(3, 1.0f);  // note amount
      plugin.setParameter(5, c.hang);
      EXPECT_EQ(plugin.sendMidi(c.events), 1);
    });
    EXPECT_LT(plugintest::GainAt(factory, c.notchHz), 0.05);
    // A second tone must get through, otherwise a silent plug-in would pass as a notch. Where the
    // notch should be back at the base frequency, the tone sits at 2154.785 Hz, where a note 60
    // still in force would have put it.
    const double elsewhere = c.notchHz == kBaseHz ? 29.0 * 60 + kBaseHz : kBaseHz;
    EXPECT_GT(plugintest::GainAt(factory, elsewhere), 0.5);
  }
}

TEST(BravulonEffect, FreqChangeDropsTheNoteOffset) {
  const auto factory = plugintest::PluginFactory(kBravulon, [](PluginHarness& plugin) {
    plugin.setParameter(0, 1.0f);
    plugin.setParameter(3, 1.0f);
    plugin.sendMidi({PluginHarness::midi(0x90, 60, 100)});
    // Freq 0.5 gives 200 * sqrt(18.5) = 860.233 Hz. Had the offset of note 60 survived, the notch
    // would be at 2600.233 Hz instead.
    plugin.setParameter(1, 0.5f);
  });
  EXPECT_LT(plugintest::GainAt(factory, 860.233), 0.05);
}

// The filters' sample rate belongs to the loaded module: a rate set through one instance
// is used by every filter recomputed afterwards in that module, and a freshly loaded
// module starts at 44100 Hz.
TEST(BravulonEffect, SampleRateIsSharedWithinAModuleAndFreshInANewOne) {
  const auto notchAt = [](PluginHarness& plugin, double hz) {
    plugin.setParameter(0, 1.0f);  // recomputes with the module's rate now
    // Only the last 8192 of the 16384 samples are measured, so the filter's start-up does not
    // count; dividing by the input amplitude of 0.1 turns the result into a gain.
    const auto out = plugintest::ProcessMonoInBlocks(plugin, plugintest::Sine(hz, 0.1, 16384));
    return plugintest::ToneAmplitude(std::span(out).last(8192), hz) / 0.1;
  };
  auto first = plugintest::StartPlugin(kBravulon);
  first->dispatch(effSetSampleRate, 0, 0, nullptr, 22050.0f);
  PluginHarness second(kBravulon);  // same module, never told a rate
  ASSERT_TRUE(second.isLoaded());
  // Coefficients made for 22050 Hz put the notch at twice the frequency in a 44100 Hz stream.
  EXPECT_LT(notchAt(second, 2.0 * kBaseHz), 0.05);

  // The copy has a path of its own, so it loads as a separate module with its own rate variables,
  // untouched by the 22050 Hz set above.
  plugintest::ModuleCopy copy(kBravulon);
  PluginHarness fresh(copy.Path());
  ASSERT_TRUE(fresh.isLoaded());
  EXPECT_LT(notchAt(fresh, kBaseHz), 0.05);
  // The rate outlives the instance for as long as the module stays loaded, so it is put back for
  // tests that run later in this process.
  first->dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
}

// A host that switches the rate gets filters made for it at once: at its corner the low-pass
// shows its gain Q of 2.5 at the new rate, with no parameter moved. (Coefficients kept from
// 44100 Hz would put the corner an octave off at 22050 Hz.)
TEST(BravulonEffect, FiltersFollowASampleRateChangeAtOnce) {
  for (const float rate : {22050.0f, 48000.0f}) {
    const auto factory = plugintest::PluginFactory(
        kBravulon, [rate](PluginHarness& plugin) { plugin.dispatch(effSetSampleRate, 0, 0, nullptr, rate); });
    // The measurement gets the same rate as the plug-in; otherwise the test tone and the filter
    // would disagree about where 414.785 Hz lies.
    EXPECT_NEAR(plugintest::GainAt(factory, kBaseHz, 0.1, 8192, 8192, rate), 2.5, 0.08) << rate;
  }
  // Any instance can restore the rate, because it is held by the module and not by the plug-in
  // that set it.
  plugintest::StartPlugin(kBravulon)->dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
}

TEST(BravulonEffect, ProcessAddsAndProcessReplacingOverwrites) {
  // Two instances are needed because processing changes the filters' history: a second run on the
  // same one would not start from silence.
  auto replacing = plugintest::StartPlugin(kBravulon);
  auto adding = plugintest::StartPlugin(kBravulon);
  const auto noise = plugintest::Noise(256, 5, 0.5);
  const auto [written, added] = plugintest::RunBothProcessForms(*replacing, *adding, {noise, noise}, 7.0f, 0.25f);
  for (std::size_t n = 0; n < 256; ++n) {
    // Both channels get the same noise through filters with equal settings and history, so they
    // must match exactly. The adding form has to leave the 0.25 already in its buffer and put the
    // filter output on top.
    ASSERT_EQ(written[0][n], written[1][n]);
    ASSERT_FLOAT_EQ(added[0][n], 0.25f + written[0][n]);
  }
}

}  // namespace
}  // namespace bravulon

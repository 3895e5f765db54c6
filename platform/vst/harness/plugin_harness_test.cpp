/*
 * Drives a real plug-in shared object, the fixture at VST_KIT_FIXTURE, through PluginHarness and
 * compares what comes back with fixed values. The fixture shows what it received through its
 * parameters, so a test sends transport or MIDI and then reads getParameter, or runs audio and
 * checks the samples. Tests that process audio or send MIDI call start() first. Two tests also use
 * dlopen directly, to look up symbols and to watch the instance count after a harness has closed
 * its effect.
 */
#include "platform/vst/harness/plugin_harness.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

namespace vocilex::vsttest {
namespace {

constexpr const char* kFixture = VST_KIT_FIXTURE;

TEST(PluginHarness, LoadsThroughTheExportedEntryPoint) {
  PluginHarness plugin(kFixture);
  ASSERT_TRUE(plugin.isLoaded()) << plugin.error();
  EXPECT_EQ(plugin.entryName(), "VSTPluginMain");
  const AEffect* effect = plugin.effect();
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->numParams, 6);
  EXPECT_EQ(effect->flags, effFlagsCanReplacing | effFlagsHasEditor);
  EXPECT_EQ(effect->uniqueID, VstFourCharCode('K', 'i', 't', 'F'));
  // The list already has entries here because the entry point calls the host while the constructor
  // runs.
  ASSERT_FALSE(plugin.hostCalls.empty());
  EXPECT_EQ(plugin.hostCalls[0].opcode, audioMasterVersion);
}

TEST(PluginHarness, PluginExportsBothEntryNamesAndNothingElseOfItsCode) {
  void* module = dlopen(kFixture, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  void* pluginMain = dlsym(module, "VSTPluginMain");
  EXPECT_NE(pluginMain, nullptr);
  // An alias has the address of its target, so both lookups must give the same pointer.
  EXPECT_EQ(dlsym(module, "main"), pluginMain);
  EXPECT_EQ(dlsym(module, "kitFixtureHiddenHelper"), nullptr);
  EXPECT_EQ(dlsym(module, "_ZN11AudioEffect12float2stringEfPc"), nullptr);  // base classes
  dlclose(module);
}

TEST(PluginHarness, ReportsWhyNothingWasLoaded) {
  PluginHarness missing("/nonexistent/plugin.so");
  EXPECT_FALSE(missing.isLoaded());
  EXPECT_NE(missing.error().find("cannot load"), std::string::npos);

  PluginHarness refused(kFixture, 0);  // a host too old for the plug-in
  EXPECT_FALSE(refused.isLoaded());
  EXPECT_NE(refused.error().find("returned no effect"), std::string::npos);
}

TEST(PluginHarness, CloseDeletesTheEffect) {
  // This extra reference keeps the object mapped when the harness unloads it, so the function
  // pointer and the counter behind it stay valid for the last check.
  void* module = dlopen(kFixture, RTLD_NOW | RTLD_LOCAL);  // outlives the harness
  ASSERT_NE(module, nullptr);
  auto liveInstances = reinterpret_cast<int (*)()>(dlsym(module, "kitFixtureLiveInstances"));
  ASSERT_NE(liveInstances, nullptr);
  {
    PluginHarness plugin(kFixture);
    plugin.start();
    EXPECT_EQ(liveInstances(), 1);
  }
  EXPECT_EQ(liveInstances(), 0);
  dlclose(module);
}

TEST(PluginHarness, TextsAndCapabilities) {
  PluginHarness plugin(kFixture);
  ASSERT_TRUE(plugin.isLoaded());
  EXPECT_EQ(plugin.parameterName(0), "Gain");
  EXPECT_EQ(plugin.parameterLabel(0), "dB");
  EXPECT_EQ(plugin.parameterDisplay(0), "0.000000");
  EXPECT_EQ(plugin.effectName(), "Kit Fixture");
  EXPECT_EQ(plugin.vendorString(), "");
  EXPECT_EQ(plugin.canDo("receiveVstTimeInfo"), 1);
  EXPECT_EQ(plugin.canDo("sendVstMidiEvent"), -1);
  plugin.dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(plugin.programName(), "Program 3");
  EXPECT_EQ(plugin.programNameIndexed(1), "Program 1");

  // The plug-in writes a pointer to its own rectangle here, so the test passes the address of the
  // pointer and frees nothing.
  ERect* rect = nullptr;
  EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right, 200);
  EXPECT_EQ(plugin.dispatch(effEditOpen), 7);
}

TEST(PluginHarness, TransportTheTestSetsReachesThePlugin) {
  PluginHarness plugin(kFixture);
  ASSERT_TRUE(plugin.isLoaded());
  plugin.start();
  plugin.timeInfo.tempo = 140.0;
  plugin.timeInfo.ppqPos = 8.5;
  plugin.timeInfo.flags |= kVstTransportPlaying;
  plugin.processMono(std::vector<float>(64, 0.0f));
  // 140 and 8.5 have exact float values, so plain equality works.
  EXPECT_EQ(plugin.getParameter(1), 140.0f);
  EXPECT_EQ(plugin.getParameter(2), 8.5f);
  EXPECT_EQ(plugin.getParameter(3), 1.0f);
  EXPECT_EQ(plugin.getParameter(4), 140.0f);

  // timeInfo still holds 140, so the zeros below show that the plug-in got no time record and kept
  // no old tempo.
  plugin.timeInfoAvailable = false;
  plugin.processMono(std::vector<float>(64, 0.0f));
  EXPECT_EQ(plugin.getParameter(1), 0.0f);
  EXPECT_EQ(plugin.getParameter(4), 0.0f);
}

TEST(PluginHarness, MidiEventsAndAutomation) {
  PluginHarness plugin(kFixture);
  ASSERT_TRUE(plugin.isLoaded());
  plugin.start();
  // Velocities 100 and 1 count as notes and velocity 0 does not, which makes 2 of the three
  // events.
  plugin.sendMidi(
      {PluginHarness::midi(0x90, 60, 100), PluginHarness::midi(0x91, 64, 0), PluginHarness::midi(0x92, 67, 1, 10)});
  EXPECT_EQ(plugin.getParameter(5), 2.0f);  // velocity 0 is a note-off

  // Controller value 127 comes back as 1.0, both as an automation call to the host and as the
  // parameter's own value.
  plugin.sendMidi({PluginHarness::midi(0xB0, 0, 127)});
  ASSERT_EQ(plugin.automations.size(), 1u);
  EXPECT_EQ(plugin.automations[0].index, 0);
  EXPECT_EQ(plugin.automations[0].value, 1.0f);
  EXPECT_EQ(plugin.getParameter(0), 1.0f);
}

TEST(PluginHarness, ReplacingOverwritesAndProcessAccumulates) {
  PluginHarness plugin(kFixture);
  ASSERT_TRUE(plugin.isLoaded());
  plugin.start();
  plugin.setParameter(0, 0.25f);                                         // gain 0.5
  std::vector<std::vector<float>> inputs{std::vector<float>(16, 1.0f)};  // input 1 filled silent
  std::vector<std::vector<float>> outputs{std::vector<float>(16, 9.0f), std::vector<float>(16, 9.0f)};
  plugin.processReplacing(inputs, outputs, 16);
  ASSERT_EQ(inputs.size(), 2u);
  // 1.0 x 0.5 gives 0.5; had the block been added to the old contents, this would be 9.5.
  EXPECT_EQ(outputs[0][15], 0.5f);
  EXPECT_EQ(outputs[1][0], 0.0f);

  // The outputs still hold the last block, so 0.5 + 0.5 gives 1.0.
  plugin.process(inputs, outputs, 16);
  EXPECT_EQ(outputs[0][0], 1.0f);
  EXPECT_EQ(plugin.processMono(std::vector<float>(8, -1.0f))[7], -0.5f);
}

}  // namespace
}  // namespace vocilex::vsttest

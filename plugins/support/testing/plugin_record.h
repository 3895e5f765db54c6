#pragma once
// Checks the fields of a plug-in's AEffect record that every plug-in test pins down.

#include <gtest/gtest.h>

#include "platform/vst/aeffect.h"

namespace plugintest {

struct PluginRecord {
  VstInt32 uniqueID;
  VstInt32 programs;
  VstInt32 params;
  VstInt32 inputs;
  VstInt32 outputs;
  VstInt32 flags;
};

inline void ExpectRecord(const AEffect& effect, const PluginRecord& expected) {
  EXPECT_EQ(effect.uniqueID, expected.uniqueID) << "uniqueID";
  EXPECT_EQ(effect.numPrograms, expected.programs) << "numPrograms";
  EXPECT_EQ(effect.numParams, expected.params) << "numParams";
  EXPECT_EQ(effect.numInputs, expected.inputs) << "numInputs";
  EXPECT_EQ(effect.numOutputs, expected.outputs) << "numOutputs";
  EXPECT_EQ(effect.flags, expected.flags) << "flags";
}

}  // namespace plugintest

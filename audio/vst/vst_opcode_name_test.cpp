/*
 * Checks the opcode table at its ends, just outside them and at some retired numbers, then counts
 * its names as a whole.
 */
#include "audio/vst/vst_opcode_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vocilex {
namespace {

TEST(VstOpcodeName, NamesAndRetiredNumbers) {
  const struct {
    int opcode;
    const char* name;
  } cases[] = {{0, "effOpen"},
               {8, "effGetParamName"},
               {9, "Undefined operation"},
               {12, "effMainsChanged"},
               {19, "effEditIdle"},
               {22, "Undefined operation"},
               {45, "effGetEffectName"},
               {57, "Undefined operation"},
               {79, "effGetNumMidiOutputChannels"},
               {80, "Undefined operation"},
               {-1, "Undefined operation"}};
  for (const auto& c : cases) EXPECT_EQ(std::string(VstOpcodeName(c.opcode)), c.name) << c.opcode;
  int named = 0;
  // Each comparison adds 1 or 0. The total of 61 catches a name gained or lost at an opcode that
  // the cases above do not sample.
  for (int opcode = 0; opcode < 80; ++opcode) named += std::string(VstOpcodeName(opcode)) != "Undefined operation";
  EXPECT_EQ(named, 80 - 19);  // 19 retired opcodes
}

}  // namespace
}  // namespace vocilex

/*
 * Translates a dispatcher opcode into its name by using the number as an index into a constant
 * table. Position is the only link between the two, so a retired opcode keeps a null row; removing
 * one would shift each later name by one.
 */
#include "audio/vst/vst_opcode_name.h"

#include <iterator>

namespace vocilex {

namespace {
// Indexed by opcode; null for retired opcodes.
constexpr const char* kOpcodeNames[] = {
    "effOpen",
    "effClose",
    "effSetProgram",
    "effGetProgram",
    "effSetProgramName",
    "effGetProgramName",
    "effGetParamLabel",
    "effGetParamDisplay",
    "effGetParamName",
    nullptr /* 9 */,
    "effSetSampleRate",
    "effSetBlockSize",
    "effMainsChanged",
    "effEditGetRect",
    "effEditOpen",
    "effEditClose",
    nullptr /* 16 */,
    nullptr,
    nullptr,
    "effEditIdle",
    nullptr /* 20 */,
    nullptr,
    nullptr,
    "effGetChunk",
    "effSetChunk",
    "effProcessEvents",
    "effCanBeAutomated",
    "effString2Parameter",
    nullptr /* 28 */,
    "effGetProgramNameIndexed",
    nullptr /* 30 */,
    nullptr,
    nullptr,
    "effGetInputProperties",
    "effGetOutputProperties",
    "effGetPlugCategory",
    nullptr /* 36 */,
    nullptr,
    "effOfflineNotify",
    "effOfflinePrepare",
    "effOfflineRun",
    "effProcessVarIo",
    "effSetSpeakerArrangement",
    nullptr /* 43 */,
    "effSetBypass",
    "effGetEffectName",
    nullptr /* 46 */,
    "effGetVendorString",
    "effGetProductString",
    "effGetVendorVersion",
    "effVendorSpecific",
    "effCanDo",
    "effGetTailSize",
    nullptr /* 53 */,
    nullptr,
    nullptr,
    "effGetParameterProperties",
    nullptr /* 57 */,
    "effGetVstVersion",
    "effEditKeyDown",
    "effEditKeyUp",
    "effSetEditKnobMode",
    "effGetMidiProgramName",
    "effGetCurrentMidiProgram",
    "effGetMidiProgramCategory",
    "effHasMidiProgramsChanged",
    "effGetMidiKeyName",
    "effBeginSetProgram",
    "effEndSetProgram",
    "effGetSpeakerArrangement",
    "effShellGetNextPlugin",
    "effStartProcess",
    "effStopProcess",
    "effSetTotalSampleToProcess",
    "effSetPanLaw",
    "effBeginLoadBank",
    "effBeginLoadProgram",
    "effSetProcessPrecision",
    "effGetNumMidiInputChannels",
    "effGetNumMidiOutputChannels",
};
// Stops the build when a row is added or lost, which would misname the opcodes after it. Two
// swapped rows still pass.
static_assert(std::size(kOpcodeNames) == 80);
}  // namespace

// Both kinds of unnamed opcode end in the same text: 80 and -1 fail the range check, while 9
// passes it and finds a null row. 12 gives "effMainsChanged". The result is a string literal, so
// it stays valid for the whole run and must not be freed.
const char* VstOpcodeName(int opcode) {
  if (opcode < 0 || opcode >= static_cast<int>(std::size(kOpcodeNames))) return "Undefined operation";
  const char* name = kOpcodeNames[opcode];
  return name != nullptr ? name : "Undefined operation";
}

}  // namespace vocilex

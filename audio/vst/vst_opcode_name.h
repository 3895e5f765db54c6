#pragma once
// Names of the dispatcher opcodes, for fault reports.

namespace vocilex {

// "effOpen" (0) .. "effGetNumMidiOutputChannels" (79); opcodes retired from the interface and
// numbers outside that range give "Undefined operation".
const char* VstOpcodeName(int opcode);

}  // namespace vocilex

#pragma once
// Whether a plug-in file loads as a VST 2 effect with audio inputs and outputs. Plug-ins are
// foreign code: the check runs in a child process (the program VocilexVstCheck beside the
// running program), so a plug-in that faults, hangs or ends its process cannot take the GUI
// with it.

#include <string>

namespace vocilex {

// Long enough for a large plug-in's start-up on a busy machine.
inline constexpr int kVstCheckTimeoutMs = 15000;

// True when the plug-in loads; errorText gets the host's text of the result either way (the
// text for success too). A child that dies or takes longer than the time limit counts as a
// fault in the plug-in.
bool TestLoadVst(const std::string& path, std::string& errorText);

// The check program (by default VocilexVstCheck in the running program's folder) and how long
// it may take (by default 15 s). Tests set them.
void SetVstCheckProgram(const std::string& program, int timeoutMs = kVstCheckTimeoutMs);
std::string VstCheckProgram();

}  // namespace vocilex

#pragma once
// What the VST host does with a fault inside a plug-in: the user-facing text, the optional
// message box, and the end of the process with the crash record left for the GUI.

#include <cstddef>
#include <string>

namespace vocilex {

// String 170 ("... the effect plugin \"%s\" is not working correctly ...") with the base
// name, or "undefined" when it is empty; cut to size bytes with a terminating zero.
void FormatEffectFailureText(char* buffer, size_t size, const std::string& baseName);

// Shows text in an error box (caption "Vocilex", no owner) when the host's error boxes are on.
// The boxes of faults that end the process stay on top of every window; the one of a fault
// while loading does not.
enum class VstFaultBoxStyle { kTopmost, kPlain };
void ShowVstFaultBox(const std::string& text, VstFaultBoxStyle style);

// Writes the crash record with text and ends the process with exit code 1. Called from
// normal context after a guard has caught the fault; runs no plug-in code.
[[noreturn]] void EndAfterPluginFault(const char* text);

}  // namespace vocilex

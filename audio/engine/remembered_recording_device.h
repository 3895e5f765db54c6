#pragma once
// The user's own default recording device, remembered when the virtual microphone takes its
// place, so that every program of the session (the window switches the default before it starts
// the service, and a restarted service finds only the virtual microphone as the default) can
// still tell which microphone the user speaks into.
//
// Kept in $XDG_RUNTIME_DIR, which lives as long as the login session; without a runtime folder
// nothing is remembered. Main thread of any program; file I/O.

#include <string>

namespace vocilex {

// Stores the device name; an empty name leaves what is stored.
void RememberRecordingDevice(const std::string& name);
// The stored name; empty when none is stored or the file cannot be read.
std::string RememberedRecordingDevice();

}  // namespace vocilex

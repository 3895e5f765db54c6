#pragma once
// "Start Vocilex with the system": the desktop's autostart entry
// $XDG_CONFIG_HOME/autostart/vocilex.desktop (else ~/.config/autostart/vocilex.desktop), which
// names the program to run at login. Written whole to a temporary file and renamed into place.

#include <optional>
#include <string>

namespace vocilex {

// The entry's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string AutostartEntryPath();
// The entry that starts programPath; nullopt for a path the entry cannot name (not absolute,
// not UTF-8, or with a control character such as a line break).
std::optional<std::string> AutostartEntryText(const std::string& programPath);
// True when the entry exists, is not hidden and starts exactly programPath.
bool IsAutostartOn(const std::string& programPath);
// Writes (on) or removes (off) the entry; false after a failure (logged).
bool SetAutostart(bool on, const std::string& programPath);

}  // namespace vocilex

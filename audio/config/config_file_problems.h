#pragma once
// Telling the user when a configuration file is left as it is: one that cannot be read whole
// (it is never rewritten from a partial reading) or one whose new version cannot be written (a
// full disk, a read-only folder). The GUI installs a reporter that shows a box; the other
// programs only read and install none.
//
// Each file is reported once per trouble: a file that stays unreadable, or a disk that stays
// full while the user moves a slider, gives one report, not one per save. A successful write of
// the file (or a whole reading of a file that was unreadable) ends the trouble.

#include <functional>
#include <string>

#include "platform/ini/ini_file.h"

namespace vocilex {

enum class ConfigFileProblem {
  kUnreadable,  // could not be read whole, so it is left exactly as it is
  kNotWritten,  // the new version could not be written; the previous file is kept
};

struct ConfigFileReport {
  std::string path;
  ConfigFileProblem problem;
  ini::ReadResult read;  // how the file was found (kUnreadable)
  int error;             // errno of the failing step; 0 when there is none
};

using ConfigFileReporter = std::function<void(const ConfigFileReport&)>;

// Replaces the reporter (an empty one reports nothing) and forgets all earlier troubles.
void SetConfigFileReporter(ConfigFileReporter reporter);

// What a reading of a configuration file found.
void NoteConfigFileRead(const std::string& path, const ini::ReadReport& read);
// What a writer's edit of a configuration file found and did.
void NoteConfigFileEdit(const std::string& path, const ini::EditReport& edit);

}  // namespace vocilex

/*
 * Builds, reads back and switches the desktop entry that starts a program at login. The entry's
 * path is worked out from the environment on each call, so no state is kept between calls. Writing
 * and checking share NameablePath and ExecValue: the check compares the entry's Exec= value with
 * the text the writer would produce, so a change to the quoting makes entries already on disk with
 * the older text read as off.
 */
#include "gui/options/general_pages/autostart_entry.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "audio/base/log.h"
#include "service/module/registration_files.h"

namespace vocilex {

namespace {

constexpr char kEntryName[] = "vocilex.desktop";
constexpr char kGroup[] = "[Desktop Entry]";

// Invalid bytes decode to the replacement character, so encoding again gives other bytes and the
// comparison fails.
bool IsUtf8(const std::string& text) { return QString::fromUtf8(text).toUtf8() == QByteArray::fromStdString(text); }

bool NameablePath(const std::string& path) {
  if (path.empty() || path[0] != '/' || !IsUtf8(path)) return false;
  // Read as unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control
  // characters.
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Exec= of a desktop entry: the program in double quotes, where '"', '`', '$' and '\' are
// escaped with a backslash; the value is a string in which a backslash is written twice; and
// '%' starts a field code, so it is doubled.
std::string ExecValue(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$') {
      // Two backslashes reach the file: reading the string leaves one, which then escapes the
      // character inside the quotes.
      quoted += "\\\\";
      quoted += c;
    } else if (c == '\\') {
      // One backslash becomes four in the file: quoting doubles it, and the string level doubles
      // both again.
      quoted += "\\\\\\\\";
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string AutostartEntryPath() {
  std::string config;
  // An empty or relative value is passed over as if unset, and HOME is tried next.
  if (const char* value = std::getenv("XDG_CONFIG_HOME"); value != nullptr && value[0] == '/') {
    config = value;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    config = std::string(home) + "/.config";
  } else {
    return {};
  }
  return config + "/autostart/" + kEntryName;
}

std::optional<std::string> AutostartEntryText(const std::string& programPath) {
  if (!NameablePath(programPath)) return std::nullopt;
  return std::string(kGroup) +
         "\nType=Application\nName=Vocilex\nComment=Voice changer for voice chat\nExec=" + ExecValue(programPath) +
         "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

bool IsAutostartOn(const std::string& programPath) {
  const std::string path = AutostartEntryPath();
  if (path.empty() || !NameablePath(programPath)) return false;
  std::ifstream in(path);
  if (!in) return false;
  const std::string expected = ExecValue(programPath);
  bool inGroup = false;
  bool startsUs = false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      // Another group's header ends the matching, so an Exec= in a desktop action's group does not
      // count.
      inGroup = line == kGroup;
      continue;
    }
    if (!inGroup) continue;
    // Either line turns the entry off wherever it stands in the group, even after a matching
    // Exec=.
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
    if (line.rfind("Exec=", 0) == 0) startsUs = line.substr(5) == expected;
  }
  return startsUs;
}

bool SetAutostart(bool on, const std::string& programPath) {
  const std::string path = AutostartEntryPath();
  if (path.empty()) {
    LogError("Autostart: no configuration folder (neither XDG_CONFIG_HOME nor HOME is set)");
    return false;
  }
  // Removal comes before the program path is looked at, so it also works for a path no entry can
  // name.
  if (!on) return RemoveRegistrationFile(path);
  const std::optional<std::string> text = AutostartEntryText(programPath);
  if (!text) {
    LogError("Autostart: an entry cannot name the program \"%s\"", programPath.c_str());
    return false;
  }
  return WriteRegistrationFile(path, *text);
}

}  // namespace vocilex

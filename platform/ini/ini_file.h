#pragma once
// Ini files on disk, shared between processes: readers take a snapshot of the whole file;
// writers change it under a lock shared by every process (flock on a lock file beside it) and
// replace it atomically (a temporary file in the same folder, then rename), so a reader sees
// each change whole and a crash or a full disk never leaves a cut file behind.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ini/ini_document.h"

namespace vocilex::ini {

// Larger files are not configuration files: they read as empty and are never rewritten.
constexpr size_t kMaxIniFileBytes = 4 * 1024 * 1024;

enum class ReadResult { Ok, Missing, Unreadable, TooLarge };

// Parses the file into document (empty for anything but Ok).
ReadResult ReadIniFile(const std::string& path, IniDocument& document);

// Under the lock: reads the current file (a missing one is empty), applies edit and writes the
// result atomically. False, with the file untouched, when the current file cannot be read whole
// or the new one cannot be written.
bool EditIniFile(const std::string& path, const std::function<void(IniDocument&)>& edit);

// Under the lock: replaces the whole file with document, whatever the file held before (for
// files that are always written whole).
bool WriteIniFile(const std::string& path, const IniDocument& document);

// The lock file that serialises the writers of path: ".<name>.lock" in the same folder.
std::string LockPathFor(const std::string& path);

// Single-key forms over the two calls above.
std::string ReadText(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view defaultText);
bool WriteText(const std::string& path, std::string_view section, std::string_view key, std::string_view value);
bool DeleteSection(const std::string& path, std::string_view section);

}  // namespace vocilex::ini

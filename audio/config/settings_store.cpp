/*
 * Keeps one remembered document per path and uses it to bridge moments when the file on disk is
 * incomplete. Loading reads once and either refreshes that document or falls back to it; saving
 * runs the caller's build step inside the file edit and remembers what was written. The mutex
 * guards only the map and is taken afresh for each access, so no file reading, rule or build step
 * runs under it.
 */
#include "audio/config/settings_store.h"

#include <utility>

#include "audio/config/config_file_problems.h"

namespace vocilex {

SettingsStore& SettingsStore::Instance() {
  static SettingsStore store;
  return store;
}

std::optional<ini::IniDocument> SettingsStore::Base(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto found = bases_.find(path);
  if (found == bases_.end()) return std::nullopt;
  // Returns a copy, so the caller can use or move from it after the lock is released.
  return found->second;
}

void SettingsStore::SetBase(const std::string& path, const ini::IniDocument& document) {
  std::lock_guard lock(mutex_);
  bases_[path] = document;
}

void SettingsStore::Forget() {
  std::lock_guard lock(mutex_);
  bases_.clear();
}

bool SettingsStore::IsWhole(const std::string& path, const ini::ReadReport& found, const ini::IniDocument& reading,
                            const WholeFileRule& rule) {
  const ini::IniDocument base = Base(path).value_or(ini::IniDocument());
  // A file that is missing, or empty, while its content is known is one being replaced or
  // rewritten at this moment.
  if (found.result == ini::ReadResult::Missing) return base.SectionNames().empty();
  if (found.result != ini::ReadResult::Ok) return false;
  // The rule is asked last, so it only ever judges a reading that held still and ends its last
  // line.
  return found.settled && found.lineEnded && rule(reading, base);
}

StoreReading SettingsStore::Load(const std::string& path, const WholeFileRule& rule) {
  StoreReading reading;
  ini::ReadIniFile(path, reading.document, &reading.report);
  NoteConfigFileRead(path, reading.report);
  if (IsWhole(path, reading.report, reading.document, rule)) {
    SetBase(path, reading.document);
    return reading;
  }
  reading.fromDisk = false;
  if (std::optional<ini::IniDocument> base = Base(path)) {
    reading.document = std::move(*base);
  } else {
    // With no base the raw reading is handed out but not remembered, so a partial file never
    // becomes the base through a load.
    reading.whole = false;
    reading.fromDisk = true;
  }
  return reading;
}

bool SettingsStore::Save(const std::string& path, const WholeFileRule& rule, const Build& build,
                         ini::EditReport& report) {
  bool nothingToBuildOn = false;
  // The last reading stayed the same while it was read and ends its last line: only the file's
  // own rule found it wanting.
  bool steady = false;
  ini::IniDocument written;
  const bool ok = ini::EditIniFile(
      path,
      [&](const ini::ReadReport& found, ini::IniDocument& file) {
        bool whole = found.settled;
        if (whole) {
          SetBase(path, file);
        } else if (std::optional<ini::IniDocument> base = Base(path)) {
          file = std::move(*base);
          whole = true;
        } else if (!steady) {
          // Tells this refusal apart from build returning false, which also ends the edit without
          // a write but is no failure.
          nothingToBuildOn = true;
          return false;
        }
        // build reads from this copy while it changes file, which starts out with the same
        // content.
        const ini::IniDocument current = file;
        if (!build(current, whole, file)) return false;
        written = file;
        return true;
      },
      report,
      [&](const ini::ReadReport& found, const ini::IniDocument& reading) {
        // Set anew at each call, so it describes the latest reading judged.
        steady = found.result == ini::ReadResult::Ok && found.settled && found.lineEnded;
        return IsWhole(path, found, reading, rule);
      });
  if (nothingToBuildOn) {
    report.read.result = ini::ReadResult::Unreadable;
    return false;
  }
  // Only after a reported write, so a failed one does not leave the base ahead of the disk.
  if (report.written) SetBase(path, written);
  return ok;
}

}  // namespace vocilex

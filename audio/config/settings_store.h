#pragma once
// The one way the GUI's records read config.ini and voiceeffects.ini and write them back.
//
// Another program (a script, an editor, a second tool) may change either file at any time, also
// in place and with pauses between its writes. The store keeps, per file, the last reading it
// found whole, or its own last write: the base. A reading is whole when the file stayed the same
// (inode, size, times) while it was read, ends with a line end, and the file's own rule finds
// every entry complete. A value of a reading that is not whole is never written back: a load
// falls back to the base, and a save waits for a whole reading (up to
// ini::kWaitForAWholeReadingMs) and, failing that, builds on the base.
//
// Thread-safe; shared by every record of the process.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ini/ini_file.h"

namespace vocilex {

// The file's own rule: whether every entry of `reading` is complete, given the base (what was
// known of the file before; empty when nothing was).
using WholeFileRule = std::function<bool(const ini::IniDocument& reading, const ini::IniDocument& base)>;

struct StoreReading {
  // The whole reading; else the base; else, when no base is known, the reading as it was.
  ini::IniDocument document;
  ini::ReadReport report;
  bool whole = true;     // the document is a whole reading or the base
  bool fromDisk = true;  // the document is this reading, not the base
};

class SettingsStore {
 public:
  static SettingsStore& Instance();

  // One reading, for a load.
  StoreReading Load(const std::string& path, const WholeFileRule& rule);

  // Builds the file to write from `current` into `out`, and returns whether to write it.
  // `current` is a whole reading, or the base when none came in time (`whole` true), or, with
  // no base known, the last reading (`whole` false: what it lacks is not gone from the file).
  using Build = std::function<bool(const ini::IniDocument& current, bool whole, ini::IniDocument& out)>;
  // Under the writers' lock: waits for a whole reading, lets `build` make the new file and
  // replaces the file atomically. True when the file was written or `build` chose not to write;
  // false when it could not be written, or when the file never read whole, no base is known and
  // the last reading was still changing or ended inside a line (then report.read.result is
  // Unreadable and the file is left as it is). A file that stayed the same through the whole
  // wait and only breaks the file's own rule is built on when no base is known.
  bool Save(const std::string& path, const WholeFileRule& rule, const Build& build, ini::EditReport& report);

  // Whether a reading of `path` is whole by the rule and the base.
  bool IsWhole(const std::string& path, const ini::ReadReport& found, const ini::IniDocument& reading,
               const WholeFileRule& rule);

  // Forgets every base (a test that starts over in the same folder).
  void Forget();

 private:
  std::optional<ini::IniDocument> Base(const std::string& path);
  void SetBase(const std::string& path, const ini::IniDocument& document);

  std::mutex mutex_;
  std::map<std::string, ini::IniDocument> bases_;
};

}  // namespace vocilex

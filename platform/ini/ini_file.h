#pragma once
// Ini files on disk, shared between processes: readers take a snapshot of the whole file;
// writers change it under a lock shared by every process (flock on a lock file beside it) and
// replace it atomically (a temporary file in the same folder, then rename), so a reader sees
// each change whole and a crash or a full disk never leaves a cut file behind.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ini/ini_document.h"

namespace vocilex::ini {

// Larger files are not configuration files: they read as empty and are never rewritten.
constexpr size_t kMaxIniFileBytes = 4 * 1024 * 1024;

enum class ReadResult { Ok, Missing, Unreadable, TooLarge };

// How long an edit waits for another program to finish writing a file in place: long enough for
// a script or an editor that pauses, short enough for a click.
constexpr int kWaitForAWholeReadingMs = 2000;

// Which version of a file was read: any replacement or change of the file gives another stamp.
// All zero for a missing file.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// What one reading found.
struct ReadReport {
  ReadResult result = ReadResult::Missing;
  // errno of a failed open or read; 0 when the file is there but not a regular file (a folder,
  // a FIFO) or too large.
  int error = 0;
  FileStamp stamp;  // of the file that was read (Ok only)
  // Whether the reading can be taken as the whole file: its size and times were the same before
  // and after the read (a writer that changes the file in place was not caught at work) and, in
  // an edit with a check, the check accepted it.
  bool settled = true;
  // Whether the text ends with a line end (or is empty): a writer caught at work has usually
  // not finished its last line.
  bool lineEnded = true;
};

// Judges a reading before an edit takes it as the truth: false when it does not look whole (a
// count that does not match what it counts, a file that is missing for a moment).
using ReadingCheck = std::function<bool(const ReadReport&, const IniDocument&)>;

// Parses the file into document (empty for anything but Ok).
ReadResult ReadIniFile(const std::string& path, IniDocument& document, ReadReport* report = nullptr);

// What one edit found and did.
struct EditReport {
  ReadReport read;  // the file as found under the lock
  bool written = false;
  int writeError = 0;  // errno of a failed lock or write
  FileStamp stamp;     // the file after a write
};

// Under the lock: reads the current file (a missing one is empty), applies edit and writes the
// result atomically. False, with the file untouched, when the current file cannot be read whole
// or the new one cannot be written.
bool EditIniFile(const std::string& path, const std::function<void(IniDocument&)>& edit);
// The same with the whole story: edit sees how the file was found and returns whether to write
// at all (it is only called for a file that was read whole or is missing). True when the edit
// chose not to write or the write succeeded.
//
// Another program may be writing the file in place: a reading that changed while it was taken,
// or that `check` rejects, is taken again after a short wait, for up to kWaitForAWholeReading.
// The edit then gets the last reading, with settled false when none of them passed.
bool EditIniFile(const std::string& path, const std::function<bool(const ReadReport&, IniDocument&)>& edit,
                 EditReport& report, const ReadingCheck& check = nullptr);

// The lock file that serialises the writers of path: ".<name>.lock" in the same folder.
std::string LockPathFor(const std::string& path);

// The file a write of path replaces: path itself, or the end of the chain of symbolic links
// it names (relative links taken from the folder of the link). A link is kept as the user made
// it; its target is replaced in its own folder.
std::string WriteTargetOf(const std::string& path);

// Single-key forms over the two calls above.
std::string ReadText(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view defaultText);
bool WriteText(const std::string& path, std::string_view section, std::string_view key, std::string_view value);
bool DeleteSection(const std::string& path, std::string_view section);

}  // namespace vocilex::ini

#pragma once
// The crash record that a program leaves behind when a plug-in faults inside it: [sys] crash=1
// in config.ini and the file "exceptinfo" in the current directory (the program folder) with
// the text for the user: exactly 2048 bytes, UTF-16 little-endian, zero-terminated, so at most
// 1023 characters.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vocilex {

struct CrashRecord {
  bool crashed = false;
  std::string text;  // empty when there is no readable "exceptinfo"
};

constexpr size_t kCrashInfoBytes = 2048;
constexpr size_t kCrashTextUnits = kCrashInfoBytes / 2 - 1;

// Fixes the paths the writer needs and sets disk space aside for the record (an unnamed file
// in the config folder, and in the current folder when that is on another file system), so
// that a disk that fills up later still takes it. Call at start, once the program folder is
// known; the writer prepares itself otherwise, which allocates.
void PrepareCrashRecord();

// Records a crash and ends the process with exit code 1. Usable after a fault: it works in
// prepared static buffers with plain system calls and runs no destructor. Without a text only
// the flag is set and the call returns. Texts longer than 1023 UTF-16 units are cut.
// "exceptinfo" is replaced whole (temporary file and rename) before the flag is set: a write
// that fails leaves the previous record, or none, never a cut one.
void WriteCrashInfoAndExit(const char* text);

// The GUI's side, after the crashed process has gone.
CrashRecord ReadCrashRecord();
// Writes crash=0 and deletes "exceptinfo" (a missing file is no error).
void ClearCrashRecord();

// The writer's steps, exposed for their exact behaviour. Neither allocates.
// Copies an ini text with the first [sys] section's crash key set to 1 (added behind the
// section's last key, or with a new [sys] section at the end). Returns the new length, or
// SIZE_MAX when it does not fit.
size_t SetCrashFlagInText(const char* in, size_t inLength, char* out, size_t outCapacity);
// Encodes UTF-8 as UTF-16LE into out (zeroed first), at most maxUnits units, never splitting
// a surrogate pair; invalid bytes become U+FFFD. Returns the units written.
size_t Utf8ToUtf16Le(const char* text, uint8_t* out, size_t outBytes, size_t maxUnits);

}  // namespace vocilex

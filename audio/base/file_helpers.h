#pragma once
// Small file-system helpers shared by the programs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vocilex {

// Whether a search for the path or glob pattern ("*.wav") finds anything.
bool FileExists(const std::string& pathOrPattern);

// Copies source to destination (a file path, or an existing folder to copy into under the
// source's name), creating missing folders. The destination is replaced atomically: a program
// that has the old file mapped or loaded keeps its copy. False with errno set on failure.
bool CopyFileShell(const std::string& source, const std::string& destination);

// Writes all bytes (retrying short writes); false on failure.
bool WriteFileAll(int fd, const void* data, size_t bytes);

struct FileVersion {
  uint16_t file[4];  // major, minor, build, revision
  uint16_t product[4];
};

// Linux program files carry no version resource: every existing file of the program folder
// reports the version of this build. 0, or the errno of the failing step.
int GetFileVersion(const std::string& path, FileVersion& version);
// "%u.%u.%u.%u" of the file version; empty text on failure. Returns what GetFileVersion returned.
int GetFileVersionString(const std::string& path, std::string& text);
// An empty information line, then "<component> version: <version of the program file>".
void LogVersion(const char* component);

}  // namespace vocilex

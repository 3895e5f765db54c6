/*
 * Wraps POSIX calls for finding, copying and writing files and for reporting the build's version.
 * A copy runs in a fixed order: settle the target name, create its folders, fill a temporary file
 * beside it, flush that to disk and rename it over the target. A failure before the rename leaves
 * an existing target untouched and removes the temporary file. The version functions build on each
 * other, from numbers to text to log line.
 */
#include "audio/base/file_helpers.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "audio/base/log.h"
#include "audio/base/paths.h"
#include "audio/base/text_format.h"

#ifndef VOCILEX_VERSION_MAJOR
#define VOCILEX_VERSION_MAJOR 0
#define VOCILEX_VERSION_MINOR 0
#define VOCILEX_VERSION_PATCH 0
#endif

namespace vocilex {
namespace {

// Creates each parent in turn, then the folder itself: "/a/b/c" makes "/a", "/a/b" and "/a/b/c".
// The search starts at index 1 so that a leading slash does not yield an empty name. EEXIST counts
// as success, which also covers another process creating the same folder meanwhile.
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return true;
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool FileExists(const std::string& pathOrPattern) {
  if (pathOrPattern.empty()) return false;
  if (pathOrPattern.find_first_of("*?") == std::string::npos) {
    struct stat status {};
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone.
    return ::lstat(pathOrPattern.c_str(), &status) == 0;
  }
  // Only "*" and "?" are wildcards; brackets and backslashes are common in sound file names
  // and stand for themselves.
  std::string pattern;
  for (char c : pathOrPattern) {
    if (c == '[' || c == ']' || c == '\\') pattern += '\\';
    pattern += c;
  }
  glob_t found{};
  int result = ::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found);
  bool any = result == 0 && found.gl_pathc > 0;
  ::globfree(&found);
  return any;
}

// A signal before any byte is written gives EINTR and the write is repeated. A result of 0 counts
// as failure, since looping on it might never end.
bool WriteFileAll(int fd, const void* data, size_t bytes) {
  const auto* next = static_cast<const char*>(data);
  while (bytes > 0) {
    ssize_t written = ::write(fd, next, bytes);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    next += written;
    bytes -= static_cast<size_t>(written);
  }
  return true;
}

bool CopyFileShell(const std::string& source, const std::string& destination) {
  std::string target = destination;
  // Copying "/x/a.wav" to the existing folder "/y" makes the target "/y/a.wav".
  if (IsFolder(target)) {
    size_t slash = source.rfind('/');
    if (target.back() != '/') target += '/';
    target += slash == std::string::npos ? source : source.substr(slash + 1);
  }
  // A target without a slash has an empty folder part, which MakeFolders accepts, and the
  // temporary file then lands in the current folder.
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash);
  if (!MakeFolders(folder)) return false;

  // O_NONBLOCK keeps the open from waiting for a writer when the source is a named pipe.
  int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  // A short hidden name in the same folder: the rename is atomic, no listing by mask shows the
  // partial file, and a target name of the longest allowed length still leaves room for it.
  std::string temporary = target.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".vcx-copy.XXXXXX";
  int out = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (out < 0) {
    // close may change errno, so the cause of the failure is saved around it.
    int error = errno;
    ::close(in);
    errno = error;
    return false;
  }
  bool ok = true;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!WriteFileAll(out, buffer, static_cast<size_t>(got))) {
      ok = false;
      break;
    }
  }
  // Holds the errno of the first failing step, because the cleanup calls below can overwrite it.
  // Later steps set it only while ok is still true.
  int error = ok ? 0 : errno;
  ::fchmod(out, 0644);
  // The data must reach the disk before the rename; otherwise a crash could leave the target name
  // on an incomplete file.
  if (ok && ::fsync(out) != 0) {
    ok = false;
    error = errno;
  }
  ::close(in);
  // Some file systems report a write error only at close, so its result counts too.
  if (::close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    errno = error;
  }
  return ok;
}

int GetFileVersion(const std::string& path, FileVersion& version) {
  version = {};
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno;
  const uint16_t parts[4] = {VOCILEX_VERSION_MAJOR, VOCILEX_VERSION_MINOR, VOCILEX_VERSION_PATCH, 0};
  for (int i = 0; i < 4; ++i) version.file[i] = version.product[i] = parts[i];
  return 0;
}

int GetFileVersionString(const std::string& path, std::string& text) {
  FileVersion version{};
  int result = GetFileVersion(path, version);
  text = result != 0
             ? std::string()
             : FormatString(64, "%u.%u.%u.%u", version.file[0], version.file[1], version.file[2], version.file[3]);
  return result;
}

void LogVersion(const char* component) {
  std::string version;
  GetFileVersionString(GetModulePath(), version);
  LogInfo("%s", "");
  LogInfo("%s version: %s", component, version.c_str());
}

}  // namespace vocilex

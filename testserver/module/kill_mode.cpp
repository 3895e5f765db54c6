/*
 * Finds the other instances by walking the numeric entries of /proc and comparing each exe link
 * with a given path, then sends SIGKILL to the matches. The list is complete before the first
 * signal goes out, so a process that starts in between is not ended.
 */
#include "testserver/module/kill_mode.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vocilex {

namespace {

std::string ExecutableOf(const std::string& procEntry) {
  char target[PATH_MAX];
  // readlink adds no terminator, so the returned length bounds the string. A failure gives an
  // empty path, which never matches because OtherInstances rejects an empty programPath.
  const ssize_t length = ::readlink((procEntry + "/exe").c_str(), target, sizeof target - 1);
  if (length <= 0) return {};
  return std::string(target, static_cast<size_t>(length));
}

}  // namespace

std::vector<pid_t> OtherInstances(const std::string& programPath) {
  std::vector<pid_t> found;
  if (programPath.empty()) return found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  const uid_t user = ::getuid();
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // "self" parses to 0 and "12ab" stops at the "a", so both are skipped.
    if (pid <= 0 || *end != 0 || pid == self) continue;
    const std::string path = std::string("/proc/") + entry->d_name;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || status.st_uid != user) continue;
    if (ExecutableOf(path) == programPath) found.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  return found;
}

int EndOtherInstances(const std::string& programPath) {
  for (pid_t pid : OtherInstances(programPath)) {
    // ESRCH means the process ended after the scan, which counts as success.
    if (::kill(pid, SIGKILL) != 0 && errno != ESRCH) return errno;
  }
  return 0;
}

}  // namespace vocilex

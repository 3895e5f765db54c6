/*
 * Locates a help page relative to the loaded module and starts xdg-open on it without waiting for
 * it to end. Launched process ids go into a list guarded by a mutex, and the next request to open
 * a page collects those that have ended, so they do not pile up as zombies in the host.
 */
#include "plugins/support/common/help_page.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <vector>

extern char** environ;

namespace plugincommon {
namespace {

std::mutex childrenLock;
std::vector<pid_t> children;  // browsers' launchers not yet reaped

// Collects launchers that have ended; they normally hand over to the browser and return.
void ReapEnded() {
  std::lock_guard<std::mutex> lock(childrenLock);
  for (auto it = children.begin(); it != children.end();) {
    int status = 0;
    const pid_t done = waitpid(*it, &status, WNOHANG);
    // A failed waitpid also drops the entry, since that child can no longer be collected.
    it = (done == *it || done < 0) ? children.erase(it) : it + 1;
  }
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::string HelpPagePath(const char* page) {
  if (page == nullptr || *page == '\0') return {};
  Dl_info module;
  // Looking up an address inside this code yields the plug-in module's path, not the host
  // program's.
  if (dladdr(reinterpret_cast<void*>(&HelpPagePath), &module) == 0 || module.dli_fname == nullptr) {
    return {};
  }
  // For example, /opt/app/Effects/x.so gives /opt/app.
  const std::string programFolder = FolderOf(FolderOf(module.dli_fname));
  return programFolder + "/help/" + page;
}

bool OpenHelpPage(const char* page) {
  ReapEnded();
  const std::string path = HelpPagePath(page);
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  char program[] = "xdg-open";
  std::vector<char*> argv = {program, const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, argv.data(), environ) != 0) return false;
  std::lock_guard<std::mutex> lock(childrenLock);
  children.push_back(child);
  return true;
}

}  // namespace plugincommon

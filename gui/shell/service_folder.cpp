#include "gui/shell/service_folder.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <climits>
#include <filesystem>
#include <fstream>

#include "audio/base/log.h"
#include "audio/base/paths.h"

namespace vocilex {
namespace {

// The environment of a process is at most what exec accepts; more is not read.
constexpr size_t kMaxEnvironmentBytes = 4u << 20;

std::optional<std::string> EnvironmentValue(pid_t pid, const std::string& name) {
  // Someone else's process does not let its environment be read.
  std::ifstream environment("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  if (!environment) return std::nullopt;
  const std::string wanted = name + "=";
  std::string entry;
  size_t read = 0;
  while (read < kMaxEnvironmentBytes && std::getline(environment, entry, '\0')) {
    read += entry.size() + 1;
    if (entry.starts_with(wanted)) return entry.substr(wanted.size());
  }
  // Nothing at all: a process that has ended and waits to be reaped.
  if (read == 0) return std::nullopt;
  return std::string();
}

}  // namespace

std::optional<std::string> ProgramFolderOfProcess(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  const std::optional<std::string> home = EnvironmentValue(pid, "VOCILEX_HOME");
  if (!home) return std::nullopt;
  char program[PATH_MAX];
  ssize_t length = 0;
  if (home->empty()) {
    length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), program, sizeof program - 1);
    if (length <= 0) return std::nullopt;
  }
  const std::string folder = ProgramFolderFor(home->c_str(), std::string(program, static_cast<size_t>(length)));
  if (folder.empty()) return std::nullopt;
  return folder;
}

bool BusOwnerWorksElsewhere(const QDBusConnection& bus, const QString& busName, const std::string& folder) {
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  const QDBusReply<uint> pid = bus.interface()->servicePid(busName);
  if (!pid.isValid()) return false;
  const std::optional<std::string> theirs = ProgramFolderOfProcess(static_cast<pid_t>(pid.value()));
  if (!theirs) return false;
  // The same folder may be named in several ways (a link, "..", a trailing '/').
  std::error_code error;
  if (std::filesystem::equivalent(*theirs, folder, error)) return false;
  if (!error) {
    LogInfo("The voice service (process %u) works on the program folder %s", pid.value(), theirs->c_str());
    return true;
  }
  // One of them cannot be looked at: only their names can tell.
  return std::filesystem::path(*theirs).lexically_normal() != std::filesystem::path(folder).lexically_normal();
}

}  // namespace vocilex

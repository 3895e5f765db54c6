/*
 * Installs and removes what starts the program for the current user: a D-Bus activation file, a
 * systemd user unit and the link that enables it. CurrentRegistrationContext must succeed first,
 * since the other entry points take the paths, the program and the way to run systemctl from the
 * context it fills. Both kinds of registration clear an installed unit before they write anything,
 * and each step runs only if the one before it succeeded.
 */
#include "service/module/service_registration.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "audio/base/log.h"
#include "audio/base/paths.h"

extern char** environ;

namespace vocilex {
namespace {

namespace fs = std::filesystem;

// Either the unit or its link counts as installed. symlink_status does not follow links, so a link
// whose unit file is gone is still found and cleaned up.
bool UnitInstalled(const RegistrationContext& context) {
  std::error_code error;
  return fs::exists(fs::symlink_status(context.paths.unitFile, error)) ||
         fs::exists(fs::symlink_status(context.paths.unitWantsLink, error));
}

// Stops the service if it runs and removes its unit; nothing when it is not installed.
bool RemoveServiceUnit(const RegistrationContext& context) {
  if (!UnitInstalled(context)) return true;
  // The stop comes while the unit file still exists; its result does not affect the return value.
  if (context.systemdUserManager) context.systemctl({"stop", kServiceUnitName});
  // The link goes first: if that fails, the unit file stays, so the link is not left dangling.
  const bool removed =
      RemoveRegistrationFile(context.paths.unitWantsLink) && RemoveRegistrationFile(context.paths.unitFile);
  // Makes the user manager forget the deleted unit; without it the old definition would stay
  // loaded.
  if (context.systemdUserManager) context.systemctl({"daemon-reload"});
  return removed;
}

bool WriteActivationFile(const RegistrationContext& context, bool viaSystemdUnit) {
  const std::optional<std::string> text = ActivationFileText(context.programPath, viaSystemdUnit);
  if (!text) {
    LogError("Registration: the program path \"%s\" cannot be registered as a D-Bus service",
             context.programPath.c_str());
    return false;
  }
  return WriteRegistrationFile(context.paths.activationFile, *text);
}

// Enables the unit for the user's login the way systemctl enable does, so it also works while
// no user manager runs.
bool EnableUnit(const RegistrationContext& context) {
  std::error_code error;
  const fs::path link(context.paths.unitWantsLink);
  fs::create_directories(link.parent_path(), error);
  fs::remove(link, error);
  // create_symlink fails if the name exists, hence the removal above. Only this call's error is
  // judged, but a missing folder or an old entry left behind makes it fail too.
  fs::create_symlink(context.paths.unitFile, link, error);
  if (error) LogError("Registration: cannot enable the unit: %s", error.message().c_str());
  return !error;
}

bool RunSystemctl(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"systemctl", "--user"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change or go away before the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, "systemctl", nullptr, nullptr, argv.data(), environ) != 0) {
    LogError("Registration: cannot run systemctl");
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait; it is repeated so that the child's exit status is still
  // collected.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Only a normal exit with code 0 is success; a systemctl ended by a signal gives false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool SystemdUserManagerRuns() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return false;
  std::error_code error;
  return fs::exists(std::string(runtime) + "/systemd/private", error);
}

}  // namespace

// On false the context is only partly filled and must not be used.
bool CurrentRegistrationContext(RegistrationContext& context) {
  const std::optional<RegistrationPaths> paths = UserRegistrationPaths();
  context.programPath = GetModulePath();
  if (!paths || context.programPath.empty()) {
    LogError("Registration: the user's folders or the program path are unknown");
    return false;
  }
  context.paths = *paths;
  context.systemdUserManager = SystemdUserManagerRuns();
  context.systemctl = RunSystemctl;
  return true;
}

bool RegisterLocalServer(const RegistrationContext& context) {
  LogEnter("CVocilexService::RegServer", "%s", context.programPath.c_str());
  // If an installed unit cannot be removed, no activation file is written.
  const bool ok = RemoveServiceUnit(context) && WriteActivationFile(context, false);
  LogLeaveBool("CVocilexService::RegServer", ok);
  return ok;
}

bool RegisterService(const RegistrationContext& context) {
  LogEnter("CVocilexService::Service", "%s", context.programPath.c_str());
  const std::optional<std::string> unit = ServiceUnitText(context.programPath);
  // Nothing is written for a path that either file cannot name.
  if (!unit || !ActivationFileText(context.programPath, false)) {
    LogError("Registration: the program path \"%s\" cannot be registered as a %s", context.programPath.c_str(),
             unit ? "D-Bus service" : "systemd user unit (its path holds a quote, a backslash or a control character)");
    LogLeaveBool("CVocilexService::Service", false);
    return false;
  }
  // An installed service is stopped and removed first, so the new unit and program take over
  // on the next start instead of a service still running the old ones.
  bool ok = RemoveServiceUnit(context) && WriteRegistrationFile(context.paths.unitFile, *unit) && EnableUnit(context);
  if (ok && context.systemdUserManager) context.systemctl({"daemon-reload"});
  // With a user manager running, the bus hands the start to the unit; otherwise the file names no
  // unit and the bus starts the program itself.
  ok = ok && WriteActivationFile(context, context.systemdUserManager);
  LogLeaveBool("CVocilexService::Service", ok);
  return ok;
}

bool UnregisterServer(const RegistrationContext& context) {
  LogEnter("CVocilexService::UnregServer");
  // Both removals run before their results are combined, so a failure here does not keep the unit
  // installed.
  const bool activationRemoved = RemoveRegistrationFile(context.paths.activationFile);
  const bool unitRemoved = RemoveServiceUnit(context);
  const bool ok = activationRemoved && unitRemoved;
  LogLeaveBool("CVocilexService::UnregServer", ok);
  return ok;
}

}  // namespace vocilex

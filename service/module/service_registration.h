#pragma once
// The registration switches of VocilexServer over the files of registration_files.h.
//   RegServer:   removes the systemd unit (stopping the service) and writes the activation file
//                alone, so the bus starts the program itself.
//   Service:     stops and removes an installed unit, writes the unit anew, enables it for the user's login, and writes
//   the activation
//                file, which hands activation to the unit while a systemd user manager runs.
//   UnregServer: stops the service and removes the unit and the activation file.
// Each returns false (after logging the cause) when a file could not be written or removed.
//
// Main thread.

#include <functional>
#include <string>
#include <vector>

#include "service/module/registration_files.h"

namespace vocilex {

// Runs `systemctl --user <arguments>`; false when it could not run or failed.
using SystemctlRunner = std::function<bool(const std::vector<std::string>& arguments)>;

struct RegistrationContext {
  std::string programPath;  // absolute path of VocilexServer
  RegistrationPaths paths;
  bool systemdUserManager;  // a systemd user manager runs for this user
  SystemctlRunner systemctl;
};

// The context of the running program for the current user; false when the paths are unknown.
bool CurrentRegistrationContext(RegistrationContext& context);

bool RegisterLocalServer(const RegistrationContext& context);
bool RegisterService(const RegistrationContext& context);
bool UnregisterServer(const RegistrationContext& context);

}  // namespace vocilex

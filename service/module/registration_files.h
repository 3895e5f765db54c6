#pragma once
// What registers VocilexServer with the user's session: the D-Bus activation file (the bus
// starts the program when a client first calls org.vocilex.Server) and the systemd user unit
// vocilex-server.service (the service proper: started at login, stopped with SIGTERM, never
// restarted automatically, because after a crash the GUI must clear the crash record before a
// new service starts).
//
// Main thread; used only by the registration switches.

#include <optional>
#include <string>

namespace vocilex {

inline constexpr char kServiceUnitName[] = "vocilex-server.service";

struct RegistrationPaths {
  std::string activationFile;  // $XDG_DATA_HOME/dbus-1/services/org.vocilex.Server.service
  std::string unitFile;        // $XDG_CONFIG_HOME/systemd/user/vocilex-server.service
  std::string unitWantsLink;   // .../default.target.wants/vocilex-server.service
};

// The paths for the current user ($XDG_DATA_HOME and $XDG_CONFIG_HOME, else below $HOME);
// nullopt when neither those nor $HOME are set.
std::optional<RegistrationPaths> UserRegistrationPaths();

// The file texts for the program at programPath (an absolute path). nullopt when the file's
// format cannot name that program: a path that is not UTF-8 or holds a control character
// (such as a line break) for both, and for the unit also a quote or a backslash, which
// systemd refuses in an executable's path.
std::optional<std::string> ActivationFileText(const std::string& programPath, bool viaSystemdUnit);
std::optional<std::string> ServiceUnitText(const std::string& programPath);

// The activation file of any of our bus names: busName started by programPath, handed to the
// systemd unit systemdService when one is given. nullopt as for ActivationFileText.
std::optional<std::string> DbusActivationFileText(const char* busName, const std::string& programPath,
                                                  const char* systemdService);
// $XDG_DATA_HOME/dbus-1/services/<busName>.service (else below $HOME); empty when unknown.
std::string UserActivationFilePath(const char* busName);

// Writes the whole text to a temporary file beside path and renames it over path, so a reader
// never sees half a file; creates the folder. RemoveRegistrationFile: a missing file is no
// error. Both log the cause of a failure.
bool WriteRegistrationFile(const std::string& path, const std::string& text);
bool RemoveRegistrationFile(const std::string& path);

}  // namespace vocilex

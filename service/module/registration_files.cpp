#include "service/module/registration_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "audio/base/file_helpers.h"
#include "audio/base/log.h"
#include "resources/strings/string_table.h"
#include "service/dbus/bus_names.h"

namespace vocilex {
namespace {

bool HasControlCharacter(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

std::string EnvironmentFolder(const char* variable, const char* belowHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return std::string(home) + belowHome;
}

// The bus daemon splits Exec= like a shell: single quotes keep everything but a quote.
std::string ActivationExecArgument(const std::string& path) {
  std::string quoted = "'";
  for (char c : path) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

// systemd reads ExecStart= with C-style escapes in double quotes and expands "%" and "$".
std::string UnitExecArgument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    switch (c) {
      case '\\': quoted += "\\\\"; break;
      case '"': quoted += "\\\""; break;
      case '%': quoted += "%%"; break;
      case '$': quoted += "$$"; break;
      default: quoted += c;
    }
  }
  return quoted + "\"";
}

std::string NeutralText(unsigned id) {
  const char* text = FindTableString(id, StringLanguage::Neutral);
  return text ? text : "";
}

}  // namespace

std::optional<RegistrationPaths> UserRegistrationPaths() {
  const std::string data = EnvironmentFolder("XDG_DATA_HOME", "/.local/share");
  const std::string config = EnvironmentFolder("XDG_CONFIG_HOME", "/.config");
  if (data.empty() || config.empty()) return std::nullopt;
  const std::string units = config + "/systemd/user/";
  return RegistrationPaths{UserActivationFilePath(kServerBusName), units + kServiceUnitName,
                           units + "default.target.wants/" + kServiceUnitName};
}

std::optional<std::string> ActivationFileText(const std::string& programPath, bool viaSystemdUnit) {
  return DbusActivationFileText(kServerBusName, programPath, viaSystemdUnit ? kServiceUnitName : nullptr);
}

std::optional<std::string> DbusActivationFileText(const char* busName, const std::string& programPath,
                                                  const char* systemdService) {
  if (programPath.empty() || programPath[0] != '/' || HasControlCharacter(programPath)) return std::nullopt;
  std::string text = "[D-BUS Service]\nName=";
  text += busName;
  text += "\nExec=" + ActivationExecArgument(programPath) + "\n";
  if (systemdService != nullptr) text += std::string("SystemdService=") + systemdService + "\n";
  return text;
}

std::string UserActivationFilePath(const char* busName) {
  const std::string data = EnvironmentFolder("XDG_DATA_HOME", "/.local/share");
  if (data.empty()) return {};
  return data + "/dbus-1/services/" + busName + ".service";
}

bool WriteRegistrationFile(const std::string& path, const std::string& text) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  if (error) {
    LogError("Registration: cannot create the folder of \"%s\": %s", path.c_str(), error.message().c_str());
    return false;
  }
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    LogError("Registration: cannot write \"%s\": %s", temporary.c_str(), std::strerror(errno));
    return false;
  }
  const bool written = WriteFileAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    LogError("Registration: cannot write \"%s\": %s", path.c_str(), std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool RemoveRegistrationFile(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);  // a missing file is no error
  if (error) LogError("Registration: cannot remove \"%s\": %s", path.c_str(), error.message().c_str());
  return !error;
}

std::optional<std::string> ServiceUnitText(const std::string& programPath) {
  if (programPath.empty() || programPath[0] != '/' || HasControlCharacter(programPath)) return std::nullopt;
  // Strings 103 and 104: the display name and the description of the service.
  std::string text = "[Unit]\nDescription=" + NeutralText(103) + "\n";
  text += "# " + NeutralText(104) + "\n\n";
  text += "[Service]\nType=dbus\nBusName=";
  text += kServerBusName;
  text += "\nExecStart=" + UnitExecArgument(programPath) + "\n";
  text += "Restart=no\n\n[Install]\nWantedBy=default.target\n";
  return text;
}

}  // namespace vocilex

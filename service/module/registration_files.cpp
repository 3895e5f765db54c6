#include "service/module/registration_files.h"

#include <fcntl.h>
#include <unistd.h>
#include <QByteArray>
#include <QString>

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

// Both files are UTF-8 texts: a path of other bytes cannot be written into them.
bool IsUtf8(const std::string& text) { return QString::fromUtf8(text).toUtf8() == QByteArray::fromStdString(text); }

// What every registration file needs: an absolute UTF-8 path without control characters (a
// line break would start a new key).
bool WritablePath(const std::string& path) {
  return !path.empty() && path[0] == '/' && !HasControlCharacter(path) && IsUtf8(path);
}

std::string EnvironmentFolder(const char* variable, const char* belowHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return std::string(home) + belowHome;
}

// The bus daemon reads Exec= first as a desktop-file string (where "\\" stands for a
// backslash and any unknown escape makes the file unreadable), then splits it like a shell.
// Single quotes keep everything literal but a single quote, which goes in double quotes.
std::string ActivationExecArgument(const std::string& path) {
  std::string quoted = "'";
  for (char c : path) {
    if (c == '\'')
      quoted += "'\"'\"'";
    else if (c == '\\')
      quoted += "\\\\";
    else
      quoted += c;
  }
  return quoted + "'";
}

// systemd refuses an executable whose path holds a quote or a backslash, whatever the quoting.
bool UnitCanNameProgram(const std::string& path) { return path.find_first_of("'\"\\") == std::string::npos; }

// The executable of ExecStart= in double quotes: its specifiers ("%") are expanded, its
// variables ("$") are not, so only "%" is doubled.
std::string UnitExecArgument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '%')
      quoted += "%%";
    else
      quoted += c;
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
  if (!WritablePath(programPath)) return std::nullopt;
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
  if (!WritablePath(programPath) || !UnitCanNameProgram(programPath)) return std::nullopt;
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

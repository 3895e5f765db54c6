#include "service/module/registration_files.h"

#include <cstdlib>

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
  return RegistrationPaths{data + "/dbus-1/services/" + kServerBusName + ".service", units + kServiceUnitName,
                           units + "default.target.wants/" + kServiceUnitName};
}

std::optional<std::string> ActivationFileText(const std::string& programPath, bool viaSystemdUnit) {
  if (programPath.empty() || programPath[0] != '/' || HasControlCharacter(programPath)) return std::nullopt;
  std::string text = "[D-BUS Service]\nName=";
  text += kServerBusName;
  text += "\nExec=" + ActivationExecArgument(programPath) + "\n";
  if (viaSystemdUnit) text += std::string("SystemdService=") + kServiceUnitName + "\n";
  return text;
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

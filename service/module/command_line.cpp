/*
 * Scans the arguments in order and compares what follows one leading slash or dash with a fixed
 * table, ignoring case; the first match ends the scan.
 */
#include "service/module/command_line.h"

#include <strings.h>

namespace vocilex {

ServiceCommand ParseServiceCommandLine(const std::vector<std::string>& arguments) {
  static const struct {
    const char* name;
    ServiceCommand command;
  } switches[] = {
      {"RegServer", ServiceCommand::kRegServer},
      {"UnregServer", ServiceCommand::kUnregServer},
      {"Service", ServiceCommand::kService},
  };
  for (const std::string& argument : arguments) {
    // A lone "/" is skipped; "--service" leaves "-service", which matches nothing.
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) continue;
    const char* token = argument.c_str() + 1;
    for (const auto& entry : switches) {
      if (strcasecmp(token, entry.name) == 0) return entry.command;
    }
  }
  return ServiceCommand::kRun;
}

}  // namespace vocilex

// The processes of one private server or one program folder: those whose command name is one
// of the given ones and whose environment holds the given variable (as "NAME=value"). Zombies
// show no environment and are never found.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vocilex::e2e {

inline std::vector<pid_t> ProcessesWithEnvironment(const std::vector<std::string>& commands,
                                                   const std::string& variable) {
  std::vector<pid_t> pids;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    bool wanted = false;
    for (const std::string& one : commands) wanted = wanted || command == one;
    if (!wanted) continue;
    std::ifstream environment(entry.path() / "environ", std::ios::binary);
    std::string held;
    while (std::getline(environment, held, '\0')) {
      if (held == variable) {
        pids.push_back(static_cast<pid_t>(std::stoi(name)));
        break;
      }
    }
  }
  return pids;
}

}  // namespace vocilex::e2e

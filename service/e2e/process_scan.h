// Looks through the machine's processes for tests and tools: those of one private server or
// one program folder, and the children of one process.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vocilex::e2e {

// Calls visit(pid, its /proc folder) for every process.
template <class Visit>
void ForEachProcess(Visit visit) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    visit(static_cast<pid_t>(std::stoi(name)), entry.path());
  }
}

// The processes whose command name is one of the given ones and whose environment holds the
// given variable (as "NAME=value"). Zombies show no environment and are never found.
inline std::vector<pid_t> ProcessesWithEnvironment(const std::vector<std::string>& commands,
                                                   const std::string& variable) {
  std::vector<pid_t> pids;
  ForEachProcess([&](pid_t pid, const std::filesystem::path& folder) {
    std::ifstream comm(folder / "comm");
    std::string command;
    std::getline(comm, command);
    bool wanted = false;
    for (const std::string& one : commands) wanted = wanted || command == one;
    if (!wanted) return;
    std::ifstream environment(folder / "environ", std::ios::binary);
    std::string held;
    while (std::getline(environment, held, '\0')) {
      if (held == variable) {
        pids.push_back(pid);
        return;
      }
    }
  });
  return pids;
}

// The live children of a process (zombies left out).
inline std::vector<pid_t> ChildProcesses(pid_t parent) {
  std::vector<pid_t> pids;
  ForEachProcess([&](pid_t pid, const std::filesystem::path& folder) {
    std::ifstream stat(folder / "stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // "pid (name) state parent ..."; the name may hold spaces and parentheses.
    const size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return;
    std::istringstream rest(text.substr(nameEnd + 1));
    char state = 0;
    pid_t ppid = 0;
    if (rest >> state >> ppid && ppid == parent && state != 'Z') pids.push_back(pid);
  });
  return pids;
}

}  // namespace vocilex::e2e

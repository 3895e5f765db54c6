// The processes of the sound server that this program talks to, for the cost tools: those
// started with the same runtime folder, so that a private server's processes are told from
// the desktop's.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vocilex::e2e {

inline std::vector<pid_t> SoundServerPids() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string wanted = std::string("XDG_RUNTIME_DIR=") + (runtime ? runtime : "");
  std::vector<pid_t> pids;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (command != "pulseaudio" && command != "pipewire" && command != "pipewire-pulse" && command != "wireplumber") {
      continue;
    }
    std::ifstream environment(entry.path() / "environ", std::ios::binary);
    std::string variable;
    while (std::getline(environment, variable, '\0')) {
      if (variable == wanted) {
        pids.push_back(static_cast<pid_t>(std::stoi(name)));
        break;
      }
    }
  }
  return pids;
}

}  // namespace vocilex::e2e

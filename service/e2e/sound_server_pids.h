// The processes of the sound server that this program talks to, for the cost tools: those
// started with the same runtime folder, so that a private server's processes are told from
// the desktop's.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "service/e2e/process_scan.h"

namespace vocilex::e2e {

inline std::vector<pid_t> SoundServerPids() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return ProcessesWithEnvironment({"pulseaudio", "pipewire", "pipewire-pulse", "wireplumber"},
                                  std::string("XDG_RUNTIME_DIR=") + (runtime ? runtime : ""));
}

}  // namespace vocilex::e2e

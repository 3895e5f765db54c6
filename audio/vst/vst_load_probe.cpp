#include "audio/vst/vst_load_probe.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace vocilex {

LoadProbeResult ProbeLibraryLoad(const std::string& path, int timeoutMs) {
  LoadProbeResult result;
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    // A crashing plug-in is expected here; it leaves no core file behind.
    const struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, SIG_DFL);
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    _exit(module != nullptr ? 0 : 1);
  }
  const struct timespec pause {0, 2 * 1000 * 1000};
  int status = 0;
  for (int waited = 0;; waited += 2) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 || waited >= timeoutMs) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return result;
    }
    nanosleep(&pause, nullptr);
  }
  if (WIFSIGNALED(status)) {
    result.faulted = true;
    result.signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace vocilex

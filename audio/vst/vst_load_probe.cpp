/*
 * Loads a library in a forked child and turns the way that child ends into a result. Exit code 0
 * means loaded, 1 refused by dlopen, 2 a caught fault with its record in the pipe, 3 one whose
 * record was not fully written; a death by signal shows in the wait status. The parent reads the
 * pipe only after the child has ended.
 */
#include "audio/vst/vst_load_probe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace vocilex {

namespace {

// The child's end: loads the library, and on a caught fault hands its record up the pipe.
[[noreturn]] void probeInChild(const std::string& path, int reportFd) {
  // A crashing plug-in is expected here; it leaves no core file behind.
  const struct rlimit noCore { 0, 0 };
  setrlimit(RLIMIT_CORE, &noCore);
  signal(SIGABRT, SIG_DFL);
  FaultRecord fault;
  void* module = nullptr;
  if (!RunGuarded([&] { module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }, fault)) {
    const ssize_t written = write(reportFd, &fault, sizeof fault);
    _exit(written == static_cast<ssize_t>(sizeof fault) ? 2 : 3);
  }
  // _exit skips the exit handlers and static destructors that the child inherited from the host.
  _exit(module != nullptr ? 0 : 1);
}

}  // namespace

LoadProbeResult ProbeLibraryLoad(const std::string& path, int timeoutMs) {
  LoadProbeResult result;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return result;
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return result;
  }
  if (child == 0) {
    close(report[0]);
    probeInChild(path, report[1]);
  }
  // Without this close the read below could wait for ever on an empty pipe instead of seeing its
  // end.
  close(report[1]);
  const struct timespec pause { 0, 2 * 1000 * 1000 };
  int status = 0;
  // Counts the 2 ms pauses, not clock time: a timeout of 5000 allows 2500 of them.
  for (int waited = 0;; waited += 2) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 || waited >= timeoutMs) {
      kill(child, SIGKILL);
      // The killed child must still be reaped, or it would stay behind as a zombie.
      waitpid(child, &status, 0);
      close(report[0]);
      return result;
    }
    nanosleep(&pause, nullptr);
  }
  const bool caught = WIFEXITED(status) && (WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3);
  if (caught) {
    result.faulted = true;
    result.hasFault = read(report[0], &result.fault, sizeof result.fault) == static_cast<ssize_t>(sizeof result.fault);
    result.signal = result.fault.signal;
  } else if (WIFSIGNALED(status)) {
    result.faulted = true;
    result.signal = WTERMSIG(status);
  }
  close(report[0]);
  return result;
}

}  // namespace vocilex

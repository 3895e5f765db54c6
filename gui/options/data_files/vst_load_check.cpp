/*
 * Tries a plug-in in a spawned child process and turns the way that child ends into a VST result
 * code, its text and a bool. TestLoadVst starts the program that VstCheckProgram names, with the
 * plug-in path as its one argument, and polls it through WaitForChild. The program override and
 * the time limit are process-wide, so a change applies to later checks too.
 */
#include "gui/options/data_files/vst_load_check.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "audio/base/error_texts.h"
#include "audio/base/log.h"
#include "audio/base/paths.h"

extern char** environ;

namespace vocilex {
namespace {

std::string& CheckProgramOverride() {
  static std::string program;
  return program;
}

int& CheckTimeoutMs() {
  static int timeoutMs = kVstCheckTimeoutMs;
  return timeoutMs;
}

// Waits for the child at most timeoutMs; false when it is still running.
bool WaitForChild(pid_t child, int timeoutMs, int& status) {
  // Adds up the requested pauses, not clock time, so the real wait can be longer. The limit is
  // tested after the poll: 15000 gives up to 1501 polls, and 0 still gives one.
  for (int waited = 0;; waited += 10) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return true;
    if (done < 0 && errno != EINTR) return false;
    if (waited >= timeoutMs) return false;
    const timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

void SetVstCheckProgram(const std::string& program, int timeoutMs) {
  CheckProgramOverride() = program;
  CheckTimeoutMs() = timeoutMs;
}

std::string VstCheckProgram() {
  if (!CheckProgramOverride().empty()) return CheckProgramOverride();
  const std::string self = GetModulePath();
  const size_t slash = self.rfind('/');
  // The slash is kept: "/opt/app/gui" gives "/opt/app/VocilexVstCheck".
  return (slash == std::string::npos ? GetExeFolder() : self.substr(0, slash + 1)) + "VocilexVstCheck";
}

bool TestLoadVst(const std::string& path, std::string& errorText) {
  // The path goes to the child byte for byte: file names need not be valid text.
  const std::string program = VstCheckProgram();
  // posix_spawn wants non-const argument pointers, hence the writable copies.
  std::string programArg = program;
  std::string pathArg = path;
  char* arguments[] = {programArg.data(), pathArg.data(), nullptr};
  pid_t child = 0;
  int result = VST_ERR_LOAD;
  const int spawned = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ);
  int status = 0;
  if (spawned != 0) {
    LogError("TestLoadVst: the check program \"%s\" did not start (%d)", program.c_str(), spawned);
  } else if (!WaitForChild(child, CheckTimeoutMs(), status)) {
    // The blocking waitpid after the kill reaps the child, which would otherwise remain a zombie.
    LogError("TestLoadVst: \"%s\" did not finish loading in time", path.c_str());
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    result = VST_ERR_EXCEPTION;
  } else if (!WIFEXITED(status)) {
    LogError("TestLoadVst: loading \"%s\" ended the check program", path.c_str());
    result = VST_ERR_EXCEPTION;
  } else {
    result = WEXITSTATUS(status);
    // Larger exit codes count as a fault too.
    if (result > VST_ERR_EXCEPTION) result = VST_ERR_EXCEPTION;
  }
  errorText = VcxVstErrorText(result);
  LogTrace("TestLoadVst(\"%s\") = %d", path.c_str(), result);
  return result == VST_OK;
}

}  // namespace vocilex

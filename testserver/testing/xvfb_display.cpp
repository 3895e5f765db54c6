/*
 * Starts Xvfb with posix_spawn, lets the server pick its display number and reads that number back
 * through a pipe. The constructor blocks until the number has arrived and then publishes it in
 * DISPLAY; the destructor ends the server and reaps it.
 */
#include "testserver/testing/xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace vocilex::testing {

XvfbDisplay::XvfbDisplay() {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);  // the display number arrives on fd 3
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  posix_spawn_file_actions_adddup2(&actions, devNull, 2);
  std::vector<std::string> words = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const bool started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  ::close(devNull);
  if (!started) {
    pid_ = 0;
    ::close(pipe[0]);
    return;
  }
  std::string number;
  pollfd ready{pipe[0], POLLIN, 0};
  // The parent's write end is closed above, so a server that dies early ends this loop with end of
  // file. The 10 seconds apply to each character, not to the whole number.
  while (::poll(&ready, 1, 10000) > 0) {
    char c;
    if (::read(pipe[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(pipe[0]);
  // pid_ stays set, so the destructor still ends a server that reported no number.
  if (number.empty()) return;
  name_ = ":" + number;
  ::setenv("DISPLAY", name_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
  // A kill with pid 0 would signal this process's own group.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  ::unsetenv("DISPLAY");
}

}  // namespace vocilex::testing

#include "service/module/termination_signals.h"

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <thread>

#include "audio/base/log.h"

namespace vocilex {
namespace {

// The handler may only write to a pipe; the event loop reads the other end.
int signalPipe[2] = {-1, -1};

// The orderly stop must end within this time; past it the process ends without waiting for
// what hangs (a plug-in that never returns holds the service or the engine thread).
constexpr auto kStopDeadline = std::chrono::milliseconds(1500);
sem_t stopRequested;

void OnTerminationSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
  sem_post(&stopRequested);
  errno = saved;
}

void EndAfterStopDeadline() {
  while (sem_wait(&stopRequested) != 0) {
  }
  std::this_thread::sleep_for(kStopDeadline);
  // Should the log itself be held by the hanging thread, SIGALRM ends the process instead.
  itimerval backstop{};
  backstop.it_value.tv_usec = 300'000;
  ::setitimer(ITIMER_REAL, &backstop, nullptr);
  LogError("The service did not stop within %lld ms; it ends without waiting",
           static_cast<long long>(kStopDeadline.count()));
  ::_exit(1);
}

}  // namespace

TerminationSignals::TerminationSignals() {
  if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    LogError("TerminationSignals: no pipe; SIGTERM ends the service without its stop");
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] {
    char buffer[16];
    while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    LogInfo("Stop requested");
    QCoreApplication::quit();
  });
  // Started before the handler can post: the deadline holds whatever the service thread does.
  static const bool deadlineStarted = [] {
    sem_init(&stopRequested, 0, 0);
    std::thread(EndAfterStopDeadline).detach();
    return true;
  }();
  (void)deadlineStarted;
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace vocilex

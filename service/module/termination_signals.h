#pragma once
// Turns SIGTERM (the stop request of systemd and of the session) and SIGINT into the end of
// the service thread's event loop, so the service stops in order instead of dying mid-block.
//
// Service thread: construct after the application object, before its event loop runs.

#include <QSocketNotifier>
#include <memory>

namespace vocilex {

class TerminationSignals {
 public:
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vocilex

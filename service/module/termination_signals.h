#pragma once
// Turns SIGTERM (the stop request of systemd and of the session) and SIGINT into the end of
// the service thread's event loop, so the service stops in order instead of dying mid-block.
// The orderly stop has 1.5 s: past that (a plug-in that never returns holds a thread) the
// process ends with exit code 1 without waiting, so a stop request always ends it within 2 s.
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

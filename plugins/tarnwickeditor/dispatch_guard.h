#pragma once
// Re-entry guard of the TarnwickEditor dispatcher. While one instance is dispatching on a
// thread, a nested dispatch to the same instance on that same thread (for example from
// the editor's window procedure inside a host call) is refused. Calls on other threads,
// and calls to other instances, are never refused: the audio thread and the host's
// control thread may both be inside the dispatcher at once.
//
// The marks live on the callers' stacks, chained per thread, so entering never allocates
// and never locks (real-time safe).

namespace tarnwick {

class DispatchGuard {
 public:
  explicit DispatchGuard(const void* instance);
  ~DispatchGuard();
  DispatchGuard(const DispatchGuard&) = delete;
  DispatchGuard& operator=(const DispatchGuard&) = delete;

  // False when `instance` was already dispatching on this thread.
  bool Entered() const { return entered_; }

 private:
  const void* instance_;
  const DispatchGuard* outer_ = nullptr;
  bool entered_ = false;
};

}  // namespace tarnwick

#pragma once
// The service's single-instance lock: a lock file in the user's runtime folder, taken before
// the service touches any device and held for the process's life (the kernel drops it when the
// process ends, also after a crash). A second VocilexServer of the same user finds it held and
// gives up at once, before it could play into the virtual microphone.
//
// Service thread.

#include <string>

namespace vocilex {

class SingleInstanceLock {
 public:
  SingleInstanceLock() = default;
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  enum class Result { kTaken, kHeldByOther, kFailed };
  // Takes the lock at `path` without waiting.
  Result Take(const std::string& path);

  // $XDG_RUNTIME_DIR/vocilex-server.lock; without a runtime folder one in /tmp named after the
  // user's id.
  static std::string DefaultPath();

 private:
  int fd_ = -1;
};

}  // namespace vocilex

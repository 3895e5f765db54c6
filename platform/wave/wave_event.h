#pragma once
// A manual-reset event on an eventfd: Set() keeps it signalled until Reset(). Several
// events are waited for with WaitForAnyEvent (poll), which reports the lowest signalled
// index, as the engine's dispatch order requires.

#include <cstddef>

namespace vocilex::wave {

class WaveEvent {
 public:
  WaveEvent();  // check Valid(): creation can fail (descriptor limit)
  ~WaveEvent();
  WaveEvent(const WaveEvent&) = delete;
  WaveEvent& operator=(const WaveEvent&) = delete;

  bool Valid() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  void Set();    // real-time safe: one non-blocking write
  void Reset();  // real-time safe: one non-blocking read
  bool IsSet() const;

 private:
  int fd_ = -1;
};

inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;

// Waits until one of the events is set and returns the lowest set index; kWaitTimeout
// after timeoutMs (negative = no limit); kWaitFailed when poll fails (errno tells why).
// Does not reset the event.
int WaitForAnyEvent(WaveEvent* const* events, size_t count, int timeoutMs);

}  // namespace vocilex::wave

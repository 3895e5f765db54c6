#include "platform/wave/wave_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace vocilex::wave {

WaveEvent::WaveEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WaveEvent::~WaveEvent() {
  if (fd_ >= 0) close(fd_);
}

void WaveEvent::Set() {
  if (fd_ < 0) return;
  const uint64_t one = 1;
  // EAGAIN only when the counter is near overflow, and then it is set anyway.
  ssize_t ignored = write(fd_, &one, sizeof one);
  (void)ignored;
}

void WaveEvent::Reset() {
  if (fd_ < 0) return;
  uint64_t value;
  ssize_t ignored = read(fd_, &value, sizeof value);
  (void)ignored;
}

bool WaveEvent::IsSet() const {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

int WaitForAnyEvent(WaveEvent* const* events, size_t count, int timeoutMs) {
  // The engine waits for at most 64 handles; a fixed array keeps the wait allocation-free.
  constexpr size_t kMax = 64;
  if (count > kMax) count = kMax;
  pollfd fds[kMax];
  for (size_t i = 0; i < count; ++i) {
    fds[i] = {events[i] ? events[i]->Fd() : -1, POLLIN, 0};
  }
  for (;;) {
    const int n = poll(fds, count, timeoutMs);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kWaitFailed;
    }
    if (n == 0) return kWaitTimeout;
    for (size_t i = 0; i < count; ++i) {
      if (fds[i].revents & POLLIN) return static_cast<int>(i);
      if (fds[i].revents & (POLLERR | POLLNVAL)) {
        errno = EBADF;
        return kWaitFailed;
      }
    }
  }
}

}  // namespace vocilex::wave

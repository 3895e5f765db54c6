#pragma once
// Another program that finishes its write while a save of this one is waiting for the file to
// read whole: `finish` runs on a thread of its own once someone else has held the writers' lock
// file (the save is reading) and `pause` has passed since.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace vocilex::testing {

class WhenASaveWaits {
 public:
  WhenASaveWaits(const std::string& lockPath, std::function<void()> finish,
                 std::chrono::milliseconds pause = std::chrono::milliseconds(0))
      : thread_([this, lockPath, pause, finish = std::move(finish)] {
          while (!stop_) {
            const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            const bool taken = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            if (fd >= 0) ::close(fd);
            if (taken) {
              std::this_thread::sleep_for(pause);
              finish();
              done_ = true;
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  ~WhenASaveWaits() {
    stop_ = true;
    thread_.join();
  }
  WhenASaveWaits(const WhenASaveWaits&) = delete;
  WhenASaveWaits& operator=(const WhenASaveWaits&) = delete;

  bool Done() const { return done_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace vocilex::testing

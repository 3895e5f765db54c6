#pragma once
// Polls a condition until it holds or a deadline passes: for tests that wait on another thread
// or process, instead of sleeping a fixed time and hoping.

#include <chrono>
#include <functional>
#include <thread>

namespace vocilex::testing {

inline bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

}  // namespace vocilex::testing

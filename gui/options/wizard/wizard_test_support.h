#pragma once
// What the wizard's tests share: waiting for the queued work of the sound server's thread.

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

namespace vocilex::testing {

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace vocilex::testing

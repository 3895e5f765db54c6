#pragma once
// ServerBus in memory, for tests of VoiceServer: the test plays the bus (another owner of
// the service's name, the GUI's presence) and counts the events. Thread-safe.

#include <atomic>
#include <functional>
#include <mutex>

#include "service/server/server_bus.h"

namespace vocilex {

class MemoryServerBus : public ServerBus {
 public:
  NameClaim AcquireServerName() override {
    std::lock_guard lock(mutex_);
    ++claimAttempts;
    if (refuseName) return NameClaim::kFailed;
    if (otherOwnerClaimsLeft > 0) {
      --otherOwnerClaimsLeft;
      return NameClaim::kHeldByOther;
    }
    nameOwned = true;
    return NameClaim::kAcquired;
  }
  void ReleaseServerName() override {
    if (onRelease) onRelease();
    nameOwned = false;
  }

  bool WatchGui() override {
    watching = guiPresent.load();
    return watching;
  }
  bool GuiStillPresent() override {
    ++presenceChecks;
    return guiPresent;
  }
  void StopWatchingGui() override { watching = false; }

  void EmitEmoticsChanged() override { ++emoticsChanged; }
  void EmitOsciReady() override { ++osciReady; }

  // The test's side.
  std::atomic<bool> nameOwned{false};
  std::atomic<bool> refuseName{false};
  int otherOwnerClaimsLeft = 0;  // attempts that find the name held by another process
  int claimAttempts = 0;
  std::atomic<bool> guiPresent{false};
  std::atomic<int> presenceChecks{0};  // one per monitor pass while a GUI is watched
  std::atomic<bool> watching{false};
  std::atomic<int> emoticsChanged{0};
  std::atomic<int> osciReady{0};
  // Called as the name is given up, to see what is still running at that moment.
  std::function<void()> onRelease;

 private:
  std::mutex mutex_;
};

}  // namespace vocilex

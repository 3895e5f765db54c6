/*
 * Lets one polling thread find plug-in calls that run too long, through a fixed table of slots
 * shared with the calling threads. The outermost mark on a thread claims a slot, writes the names
 * and then publishes a start time; inner marks reuse that slot and swap only the operation text.
 * The polling thread measures each published start against the limit for its kind of thread and
 * ends the process once it is reached.
 */
#include "audio/vst/plugin_watchdog.h"

#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "audio/base/log.h"
#include "audio/base/text_format.h"
#include "audio/vst/vst_fault_report.h"

namespace vocilex {
namespace {

constexpr int kSlotCount = 16;
constexpr size_t kNameBytes = 64;
constexpr size_t kOperationBytes = 48;
// The delay between a limit passing and its detection: a 2000 ms limit is normally noticed within
// about 2.1 s.
constexpr auto kCheckPeriod = std::chrono::milliseconds(100);

// One thread's running call into plug-in code.
struct WatchSlot {
  // Ownership, kept apart from startedNs so that a slot can be claimed while its names are still
  // being written.
  std::atomic<bool> taken{false};
  std::atomic<int64_t> startedNs{0};  // 0 while no call runs
  std::atomic<bool> engine{false};
  char plugin[kNameBytes] = {};
  char operation[kOperationBytes] = {};
};

WatchSlot slots[kSlotCount];
// The slot this thread's outer mark holds, or -1; inner marks find it here.
thread_local int threadSlot = -1;
std::once_flag watchdogStarted;

// Monotonic, so setting the system's clock can neither fake nor hide a hang.
int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void CopyCut(char* target, size_t size, const char* text) {
  // One byte is kept for the terminator, and a null text becomes an empty one.
  size_t length = text != nullptr ? strnlen(text, size - 1) : 0;
  if (length > 0) std::memcpy(target, text, length);
  target[length] = 0;
}

[[noreturn]] void EndForHangingCall(const std::string& plugin, const std::string& operation, int64_t seconds) {
  LogException("VST plug-in \"%s\" did not return from %s within %lld s; the service ends", plugin.c_str(),
               operation.c_str(), static_cast<long long>(seconds));
  char failure[321];
  FormatEffectFailureText(failure, sizeof failure, plugin);
  char text[480];
  FormatText(text, sizeof text, "%s\n\nEffect operation: %s (no answer within %lld s)", failure, operation.c_str(),
             static_cast<long long>(seconds));
  EndAfterPluginFault(text);
}

void WatchLoop(PluginWatchLimits limits) {
  const int64_t engineLimit = std::chrono::duration_cast<std::chrono::nanoseconds>(limits.engineCall).count();
  const int64_t otherLimit = std::chrono::duration_cast<std::chrono::nanoseconds>(limits.otherCall).count();
  for (;;) {
    std::this_thread::sleep_for(kCheckPeriod);
    const int64_t now = NowNs();
    for (WatchSlot& slot : slots) {
      const int64_t started = slot.startedNs.load(std::memory_order_acquire);
      if (started == 0) continue;
      const int64_t limit = slot.engine.load(std::memory_order_relaxed) ? engineLimit : otherLimit;
      if (now - started < limit) continue;
      // The call is stuck: its owner no longer writes the slot. A call that ended just now
      // has cleared or restarted it, which the second look sees.
      const std::string plugin(slot.plugin, strnlen(slot.plugin, kNameBytes));
      const std::string operation(slot.operation, strnlen(slot.operation, kOperationBytes));
      if (slot.startedNs.load(std::memory_order_acquire) != started) continue;
      // Rounded up to whole seconds: 2000 ms is reported as 2 s, 2500 ms as 3 s.
      EndForHangingCall(plugin, operation, (limit + 999'999'999) / 1'000'000'000);
    }
  }
}

}  // namespace

WatchedPluginCall::WatchedPluginCall(Thread thread, const char* plugin, const char* operation) {
  // The thread kind and plug-in name of an inner mark are ignored, which is why Load's inner mark
  // around the entry point can pass an empty name.
  if (threadSlot >= 0) {
    // Nested in an outer call of this thread: only the operation changes.
    WatchSlot& slot = slots[threadSlot];
    // Copies the full kOperationBytes, so previousOperation_ in the header must stay the same
    // size.
    std::memcpy(previousOperation_, slot.operation, kOperationBytes);
    CopyCut(slot.operation, kOperationBytes, operation);
    slot_ = threadSlot;
    return;
  }
  for (int i = 0; i < kSlotCount; ++i) {
    // Reset for each slot, because a failed exchange writes the found value into it.
    bool expected = false;
    if (slots[i].taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
      slot_ = i;
      break;
    }
  }
  if (slot_ < 0) return;  // more threads in plug-ins than slots: this call goes unwatched
  WatchSlot& slot = slots[slot_];
  CopyCut(slot.plugin, kNameBytes, plugin);
  CopyCut(slot.operation, kOperationBytes, operation);
  slot.engine.store(thread == kEngineThread, std::memory_order_relaxed);
  // Stored last with release order: a watchdog that reads this start time also sees the names and
  // thread kind written above.
  slot.startedNs.store(NowNs(), std::memory_order_release);
  threadSlot = slot_;
  outer_ = true;
}

WatchedPluginCall::~WatchedPluginCall() {
  if (slot_ < 0) return;
  WatchSlot& slot = slots[slot_];
  if (!outer_) {
    // Restoring the saved text is right only if marks end in reverse order of their start, as
    // scoped objects do.
    std::memcpy(slot.operation, previousOperation_, kOperationBytes);
    return;
  }
  // Cleared before the slot is given up; the other way round, this store could wipe out the start
  // time of the slot's next owner.
  slot.startedNs.store(0, std::memory_order_release);
  threadSlot = -1;
  slot.taken.store(false, std::memory_order_release);
}

void StartPluginWatchdog(PluginWatchLimits limits) {
  // Detached, as the loop has no exit and runs until the process ends. The limits of the first
  // call stay in force.
  std::call_once(watchdogStarted, [limits] { std::thread(WatchLoop, limits).detach(); });
}

}  // namespace vocilex

#pragma once
// The process's one connection to the sound server: a pa_threaded_mainloop and a context.
// The context is made on first use and made again after the server went away or
// restarted; no server is ever spawned. Every wait is bounded, so a server that hangs
// or vanishes gives an error instead of a hang.
//
// Callers take the mainloop lock (PulseLock) around every call into libpulse. Callbacks
// run on the mainloop thread with the lock held; they must not wait for the server.

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace vocilex::pulse {

inline constexpr int kServerTimeoutMs = 3000;

class PulseConnection {
 public:
  static PulseConnection& Instance();

  pa_threaded_mainloop* Mainloop() const { return mainloop_; }

  // Lock held: the ready context, connecting first when needed; nullptr when the server
  // cannot be reached within the time-out.
  pa_context* ContextLocked();

  // Lock held: waits until done() is true, the context fails, or timeoutMs passed.
  // Returns done().
  bool WaitLocked(const std::function<bool()>& done, int timeoutMs = kServerTimeoutMs);
  // Lock held: waits for an operation (cancelled on time-out) and releases it. False when
  // op is null, the time-out passed or the context failed.
  bool FinishLocked(pa_operation* op, int timeoutMs = kServerTimeoutMs);

  // How often a connection that was ready has failed (the server went away or restarted).
  // A stream of the lost connection fails without a word to its owner (a recording stream
  // simply delivers nothing more), so owners compare this count to notice the loss. Any thread.
  uint64_t Losses() const { return losses_.load(std::memory_order_acquire); }

  // Wakes waiters; for callbacks on the mainloop thread.
  void Signal() { pa_threaded_mainloop_signal(mainloop_, 0); }

  // Calls onChange on the mainloop thread after any change of a recording device (volume,
  // port, appearance). The callback must not call back into libpulse waits.
  uint64_t WatchSources(std::function<void()> onChange);
  void UnwatchSources(uint64_t token);
  // The same for a playback stream of any program that appears or goes.
  uint64_t WatchPlaybackStreams(std::function<void()> onChange);
  // The same for a recording stream of any program that appears, goes or changes (is paused or
  // resumed). Only a process that watches them hears of recording streams at all.
  uint64_t WatchRecordingStreams(std::function<void()> onChange);

 private:
  PulseConnection();
  bool WaitUntilReadyLocked(pa_context* context);
  void DropContextLocked();
  static void OnContextState(pa_context* context, void* self);
  static void OnSubscription(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self);
  // Lock held: asks the server for the events that the watchers need.
  void SubscribeLocked(pa_context* context);

  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* context_ = nullptr;
  bool contextWasReady_ = false;  // mainloop lock
  std::atomic<uint64_t> losses_{0};
  std::mutex watchersMutex_;
  std::map<uint64_t, std::function<void()>> watchers_;
  std::map<uint64_t, std::function<void()>> playbackWatchers_;
  std::map<uint64_t, std::function<void()>> recordingWatchers_;
  std::atomic<bool> recordingWatched_{false};
  uint64_t nextToken_ = 1;
};

// Scoped mainloop lock. On the mainloop thread itself (inside a callback) the lock is
// already held and must not be taken again.
class PulseLock {
 public:
  PulseLock() : mainloop_(PulseConnection::Instance().Mainloop()), locked_(!pa_threaded_mainloop_in_thread(mainloop_)) {
    if (locked_) pa_threaded_mainloop_lock(mainloop_);
  }
  ~PulseLock() {
    if (locked_) pa_threaded_mainloop_unlock(mainloop_);
  }
  PulseLock(const PulseLock&) = delete;
  PulseLock& operator=(const PulseLock&) = delete;

 private:
  pa_threaded_mainloop* mainloop_;
  bool locked_;
};

}  // namespace vocilex::pulse

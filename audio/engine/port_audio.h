#pragma once
// The audio engine: one high-priority thread that takes back the buffers of the
// registered wave streams and calls the subclass for each: OnInputData for a recorded
// buffer, OnOutputDone for a played one. Programs derive from it and do their audio
// work in those calls.
//
// Event mode (0x50000): the thread waits on a quit event, a list-changed event and one
// event per registered stream (at most 64; streams beyond the 62nd are not served) and
// serves the lowest ready one, one buffer per wake-up, in ring order.
// Thread mode (0x20000): the driver posts one message per finished buffer to the thread.
//
// A hardware fault inside a callback is caught: logged, reported to OnCallbackException,
// and the process ends with exit code 1.
//
// Threads: StartEngine, StopEngine, and opening and closing streams belong to one
// controlling thread; the callbacks run on the engine thread with the stream's lock held.
// The engine thread never waits for a stream's lock: it only tries it, and a stream whose
// controlling thread holds it (starting, stopping, resetting it) is served again a moment
// later, in both modes, so that the other streams go on meanwhile.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/engine/pa_stream.h"
#include "platform/wave/wave_driver.h"

namespace vocilex {

inline constexpr uint32_t kPaEventMode = 0x50000;
inline constexpr uint32_t kPaThreadMode = 0x20000;
inline constexpr uint32_t kPaMsgOutputDone = 957;
inline constexpr uint32_t kPaMsgInputData = 960;

class EngineMessageQueue;

class PortAudio {
 public:
  PortAudio();
  virtual ~PortAudio();
  PortAudio(const PortAudio&) = delete;
  PortAudio& operator=(const PortAudio&) = delete;

  // The buffer is queued again after the call.
  // Engine thread, stream lock held. Must be real-time safe: no allocation, blocking or I/O.
  virtual void OnInputData(PaBufferInfo* buffer);
  // Engine thread, stream lock held. Must be real-time safe: no allocation, blocking or I/O.
  virtual void OnOutputDone(PaBufferInfo* buffer);
  // Engine thread, just before the process ends after a fault in a callback.
  virtual void OnCallbackException(uint32_t message);
  // Engine thread, first thing when it starts (no lock held); nothing in the engine itself.
  virtual void OnEngineThreadStart() {}

  int StartEngine(uint32_t mode);
  int StopEngine();
  // How long StopEngine waits for the engine thread (tests shorten it). Not while it runs.
  void SetStopTimeoutMs(uint32_t ms) { stopTimeoutMs_ = ms; }
  void CloseAllStreams();

  bool IsRunning() const;
  uint32_t GetMode() const { return mode_; }

  // Called by the streams' Open and _Close.
  void AddStream(PaStream* stream);
  void RemoveStream(PaStream* stream);
  // How a newly opened stream reports finished buffers in the current mode.
  wave::WaveCallback CallbackFor(PaStream* stream) const;
  // The engine thread has ended (or never ran): nobody will take buffers back.
  bool ThreadEnded() const { return !threadAlive_.load(std::memory_order_acquire); }
  // The caller is the engine thread (inside a callback).
  bool OnEngineThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  // The caller is the thread of any engine.
  static bool OnAnEngineThread();

 private:
  void ThreadProc();
  void RaiseThreadPriority();
  void EventLoop();
  void MessageLoop();
  // Rebuilds the wait set from the stream list; returns the number of handles.
  size_t BuildHandles(wave::WaveEvent** handles);
  // False when the stream's lock was busy: nothing was served, the stream is to be tried again.
  bool HandleStreamEvent(wave::WaveEvent* event);
  void GuardedDispatch(uint32_t message, wave::WaveHeader* header);
  void Dispatch(uint32_t message, wave::WaveHeader* header);
  PaStream* FindStreamOfHeader(const wave::WaveHeader* header);
  void ReleaseHandles();

  std::thread thread_;
  std::atomic<bool> threadAlive_{false};
  std::mutex exitMutex_;
  std::condition_variable exitSignal_;
  bool threadExited_ = true;
  uint32_t threadId_ = 0;  // exitMutex_
  std::unique_ptr<wave::WaveEvent> quitEvent_;
  std::unique_ptr<wave::WaveEvent> listChangedEvent_;
  std::unique_ptr<EngineMessageQueue> messages_;
  uint32_t stopTimeoutMs_ = 800;
  uint32_t mode_ = 0;

  // The stream list is changed by the controlling thread and read by the engine thread.
  // The engine thread holds this lock while it serves a stream, so a stream cannot be
  // removed (and freed) in the middle of its callback. Order: list lock, then a stream's.
  std::recursive_mutex listLock_;
  std::vector<PaStream*> streams_;
  // Wait-set generations: a removed stream's event is freed only after the engine thread
  // has rebuilt its wait set without it.
  uint64_t listGeneration_ = 0;
  uint64_t builtGeneration_ = 0;
  std::condition_variable_any rebuilt_;
  std::vector<std::unique_ptr<wave::WaveEvent>> retiredEvents_;

  friend class PaStream;
};

}  // namespace vocilex

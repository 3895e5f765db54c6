#include "audio/engine/port_audio.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <system_error>

#include "audio/base/log.h"
#include "audio/engine/engine_message_queue.h"
#include "audio/engine/engine_thread_priority.h"
#include "audio/engine/pa_stream_in.h"
#include "audio/engine/pa_stream_out.h"
#include "platform/faultguard/fault_guard.h"

namespace vocilex {
namespace {

constexpr size_t kMaxHandles = 64;
// How long removing a stream waits for the engine thread to drop its event from the wait set.
constexpr auto kRebuildTimeout = std::chrono::milliseconds(1000);
// How soon the engine thread comes back to a stream whose lock it found busy.
constexpr int kBusyRetryMs = 2;

bool ValidMode(uint32_t mode) { return mode == kPaEventMode || mode == kPaThreadMode; }

}  // namespace

PortAudio::PortAudio() = default;

PortAudio::~PortAudio() {
  if (StopEngine() == kPaTimeout && thread_.joinable()) {
    // The thread still runs inside a callback and uses this object: it must end first.
    LogError("PortAudio::~PortAudio: engine thread did not stop, waiting for it");
    thread_.join();
    ReleaseHandles();
  }
}

void PortAudio::OnInputData(PaBufferInfo*) {}
void PortAudio::OnOutputDone(PaBufferInfo*) {}
void PortAudio::OnCallbackException(uint32_t) {}

bool PortAudio::IsRunning() const { return ValidMode(mode_) && thread_.joinable(); }

int PortAudio::StartEngine(uint32_t mode) {
  if (StopEngine() == kPaTimeout) {
    // The old thread still runs and uses this object's handles; a second one must not replace it.
    LogError("Start mme engine error: the previous engine thread is still running");
    return kPaInvalidParam;
  }
  if (!ValidMode(mode)) return kPaInvalidParam;
  mode_ = mode;
  if (mode == kPaEventMode) {
    quitEvent_ = std::make_unique<wave::WaveEvent>();
    listChangedEvent_ = std::make_unique<wave::WaveEvent>();
    if (!quitEvent_->Valid() || !listChangedEvent_->Valid()) {
      ReleaseHandles();
      return kPaThreadError;
    }
  } else {
    messages_ = std::make_unique<EngineMessageQueue>();
  }
  {
    std::lock_guard lock(exitMutex_);
    threadExited_ = false;
  }
  threadAlive_ = true;
  try {
    thread_ = std::thread(&PortAudio::ThreadProc, this);
  } catch (const std::system_error& e) {
    threadAlive_ = false;
    LogError("Start mme engine error: %d", e.code().value());
    LogPoint("PortAudio::StartEngine", "thread not created");
    ReleaseHandles();
    return kPaThreadError;
  }
  RaiseThreadPriority();
  return kPaSuccess;
}

// The engine thread runs above normal threads. This thread asks on its behalf (the request
// may take a bus round trip, which the engine thread must never wait for) once the engine
// thread has said who it is, and logs what it got whenever that changes.
void PortAudio::RaiseThreadPriority() {
  uint32_t engineThread;
  {
    std::unique_lock lock(exitMutex_);
    exitSignal_.wait_for(lock, std::chrono::milliseconds(stopTimeoutMs_),
                         [&] { return threadId_ != 0 || threadExited_; });
    engineThread = threadId_;
  }
  if (engineThread == 0) return;
  static std::mutex logged;
  static std::string lastDescription;
  const std::string description = DescribeThreadPriority(RaiseEngineThreadPriority(static_cast<pid_t>(engineThread)));
  std::lock_guard lock(logged);
  if (description == lastDescription) return;
  lastDescription = description;
  LogInfo("Audio engine thread priority: %s", description.c_str());
}

int PortAudio::StopEngine() {
  if (!IsRunning()) return kPaSuccess;
  CloseAllStreams();
  LogPoint("PortAudio::StopEngine", "send QUIT message");
  if (mode_ == kPaEventMode) {
    quitEvent_->Set();
  } else {
    messages_->PostQuit();
  }
  LogPoint("PortAudio::StopEngine", "wait close thread ...");
  {
    std::unique_lock lock(exitMutex_);
    if (!exitSignal_.wait_for(lock, std::chrono::milliseconds(stopTimeoutMs_), [&] { return threadExited_; })) {
      LogWarning("Stop mme engine error: Wait timeout expire");
      return kPaTimeout;
    }
  }
  thread_.join();
  ReleaseHandles();
  return kPaSuccess;
}

void PortAudio::ReleaseHandles() {
  quitEvent_.reset();
  listChangedEvent_.reset();
  messages_.reset();
  {
    std::lock_guard lock(listLock_);
    retiredEvents_.clear();
  }
  mode_ = 0;
}

void PortAudio::CloseAllStreams() {
  // Each stream's kind is taken before anything is closed: a closed stream forgets it.
  std::vector<std::pair<PaStream*, uint32_t>> copy;
  {
    std::lock_guard lock(listLock_);
    for (PaStream* stream : streams_) copy.emplace_back(stream, stream->GetType());
  }
  for (auto [stream, type] : copy) {
    if (type == kPaStreamInput) {
      static_cast<PaStreamIn*>(stream)->Stop();
    } else {
      static_cast<PaStreamOut*>(stream)->Stop();
    }
  }
  for (auto [stream, type] : copy) {
    if (type == kPaStreamInput) {
      static_cast<PaStreamIn*>(stream)->Close();
    } else {
      static_cast<PaStreamOut*>(stream)->Close();
    }
  }
  std::lock_guard lock(listLock_);
  streams_.clear();
}

void PortAudio::AddStream(PaStream* stream) {
  stream->engine_ = this;
  {
    std::lock_guard lock(listLock_);
    streams_.push_back(stream);
    ++listGeneration_;
  }
  if (listChangedEvent_) listChangedEvent_->Set();
}

void PortAudio::RemoveStream(PaStream* stream) {
  std::unique_lock lock(listLock_);
  std::erase(streams_, stream);
  const uint64_t generation = ++listGeneration_;
  stream->engine_ = nullptr;
  if (!listChangedEvent_) return;
  listChangedEvent_->Set();
  // The engine thread may be waiting on the stream's event right now; the event may only
  // go once the thread has rebuilt its wait set. On the engine thread itself, or with the
  // thread gone, there is nothing to wait for.
  if (!OnEngineThread() && !ThreadEnded()) {
    rebuilt_.wait_for(lock, kRebuildTimeout, [&] { return builtGeneration_ >= generation || ThreadEnded(); });
  }
  if (builtGeneration_ < generation && !ThreadEnded() && stream->event_) {
    retiredEvents_.push_back(std::move(stream->event_));  // freed when the engine stops
  }
}

wave::WaveCallback PortAudio::CallbackFor(PaStream* stream) const {
  if (mode_ == kPaThreadMode) return {nullptr, messages_.get()};
  return {stream->event_.get(), nullptr};
}

namespace {
// Set for the life of an engine thread: what that thread may wait for differs.
thread_local bool onAnEngineThread = false;
}  // namespace

bool PortAudio::OnAnEngineThread() { return onAnEngineThread; }

void PortAudio::ThreadProc() {
  onAnEngineThread = true;
  {
    std::lock_guard lock(exitMutex_);
    threadId_ = static_cast<uint32_t>(syscall(SYS_gettid));
  }
  exitSignal_.notify_all();  // the starting thread raises this thread's priority
  LogPoint("PortAudio::ThreadProc", "Enter thread");
  OnEngineThreadStart();
  PrepareFaultGuardThread();
  if (mode_ == kPaEventMode) {
    EventLoop();
  } else {
    MessageLoop();
  }
  LogPoint("PortAudio::ThreadProc", "Exit from thread");
  threadAlive_ = false;
  {
    std::lock_guard lock(listLock_);
    rebuilt_.notify_all();  // removals waiting for a rebuild need not wait any more
  }
  std::lock_guard lock(exitMutex_);
  threadExited_ = true;
  exitSignal_.notify_all();
}

size_t PortAudio::BuildHandles(wave::WaveEvent** handles) {
  std::lock_guard lock(listLock_);
  size_t count = 0;
  handles[count++] = quitEvent_.get();
  handles[count++] = listChangedEvent_.get();
  for (PaStream* stream : streams_) {
    if (count == kMaxHandles) break;
    handles[count++] = stream->event_.get();
  }
  builtGeneration_ = listGeneration_;
  rebuilt_.notify_all();
  return count;
}

void PortAudio::EventLoop() {
  wave::WaveEvent* handles[kMaxHandles];
  // Streams whose lock was busy when their event came: served again once the wait has given
  // their controlling thread a moment, since nobody signals the end of a start or a reset.
  bool busy[kMaxHandles] = {};
  size_t count = BuildHandles(handles);
  for (;;) {
    const bool anyBusy = std::find(busy, busy + count, true) != busy + count;
    const int ready = wave::WaitForAnyEvent(handles, count, anyBusy ? kBusyRetryMs : -1);
    if (ready == wave::kWaitFailed) {
      LogError("Wait sound events error. Error code: %u", static_cast<unsigned>(errno));
      return;
    }
    if (ready == 0) return;
    if (ready == 1) {
      listChangedEvent_->Reset();
      wave::WaveEvent* before[kMaxHandles];
      std::copy(handles, handles + count, before);
      const size_t countBefore = count;
      bool busyBefore[kMaxHandles];
      std::copy(busy, busy + count, busyBefore);
      count = BuildHandles(handles);
      // A busy stream keeps its mark wherever the rebuild put it; a removed one loses it.
      for (size_t i = 0; i < count; ++i) {
        busy[i] = false;
        for (size_t j = 2; i >= 2 && j < countBefore; ++j) {
          if (before[j] == handles[i]) busy[i] = busyBefore[j];
        }
      }
      continue;
    }
    if (ready > 1) {
      busy[ready] = !HandleStreamEvent(handles[ready]);
    } else if (ready == wave::kWaitTimeout) {
      for (size_t i = 2; i < count; ++i) {
        if (busy[i]) busy[i] = !HandleStreamEvent(handles[i]);
      }
    }
  }
}

void PortAudio::MessageLoop() {
  bool retrying = false;
  for (;;) {
    const EngineMessageQueue::Message m = messages_->Take(retrying ? kBusyRetryMs : 0);
    if (m.message == EngineMessageQueue::kQuit) return;
    std::lock_guard lock(listLock_);
    // A message may outlive its stream's buffers (closed after a bounded wait): only
    // headers of registered streams are touched.
    PaStream* stream = FindStreamOfHeader(m.header);
    retrying = false;
    if (!stream) continue;
    std::unique_lock streamGuard(stream->lock_, std::try_to_lock);
    if (!streamGuard.owns_lock()) {
      // Its controlling thread is starting, stopping or resetting it: the buffer is handed
      // over again after the messages behind it.
      messages_->Post(m.message, m.header);
      retrying = true;
      continue;
    }
    GuardedDispatch(m.message, m.header);
  }
}

PaStream* PortAudio::FindStreamOfHeader(const wave::WaveHeader* header) {
  for (PaStream* stream : streams_) {
    const wave::WaveHeader* first = stream->headers_.get();
    if (first && header >= first && header < first + stream->bufferCount_) return stream;
  }
  return nullptr;
}

bool PortAudio::HandleStreamEvent(wave::WaveEvent* event) {
  event->Reset();
  std::lock_guard listGuard(listLock_);
  PaStream* stream = nullptr;
  for (PaStream* candidate : streams_) {
    if (candidate->event_.get() == event) stream = candidate;
  }
  if (!stream || !stream->headers_) return true;
  // Only tried: while the controlling thread starts, stops or resets this stream (a reset
  // waits for the driver) the engine thread goes on serving the others.
  std::unique_lock streamGuard(stream->lock_, std::try_to_lock);
  if (!streamGuard.owns_lock()) return false;
  if (!stream->IsStarted()) {
    // A stopped or reset stream: its buffers are back from the driver and are not dispatched.
    stream->MarkAllBuffersReturned();
    return true;
  }
  auto dispatchable = [&](uint32_t index) {
    wave::WaveHeader& header = stream->headers_[index];
    auto* info = static_cast<PaBufferInfo*>(header.user);
    return header.IsDone() && info && info->inDriver.load(std::memory_order_acquire);
  };
  if (dispatchable(stream->dispatchIndex_)) {
    wave::WaveHeader* header = &stream->headers_[stream->dispatchIndex_];
    GuardedDispatch(stream->type_ == kPaStreamInput ? kPaMsgInputData : kPaMsgOutputDone, header);
    if (!stream->headers_) return true;  // the callback closed its own stream
    stream->dispatchIndex_ = (stream->dispatchIndex_ + 1) % stream->bufferCount_;
  }
  if (dispatchable(stream->dispatchIndex_)) event->Set();  // come back at once for the next one
  return true;
}

void PortAudio::GuardedDispatch(uint32_t message, wave::WaveHeader* header) {
  FaultRecord fault;
  if (RunGuarded([&] { Dispatch(message, header); }, fault)) return;
  char text[255];
  FormatExceptionText(fault, text, sizeof text);
  if (message == kPaMsgOutputDone) {
    LogException("Audio output exception. %s", text);
  } else {
    LogException("Audio input exception. %s", text);
  }
  OnCallbackException(message);
  _exit(1);
}

void PortAudio::Dispatch(uint32_t message, wave::WaveHeader* header) {
  auto* info = static_cast<PaBufferInfo*>(header->user);
  if (!info || (message != kPaMsgOutputDone && message != kPaMsgInputData)) return;
  PaStream* stream = info->stream;
  // Both loops hold the stream's lock already (taken on a try): this only nests it.
  std::lock_guard lock(stream->lock_);
  info->inDriver.store(false, std::memory_order_release);
  if (!stream->IsStarted()) return;
  if (message == kPaMsgOutputDone) {
    static_cast<PaStreamOut*>(stream)->blocksPlayed_.fetch_add(1, std::memory_order_release);
    OnOutputDone(info);
  } else {
    info->bytesUsed = header->bytesRecorded.load(std::memory_order_acquire);
    OnInputData(info);
    // A callback that stopped or closed its own stream gets no buffer queued again (a
    // closed stream's buffers are gone; a stopped one queues them all when restarted).
    if (stream->IsStarted()) static_cast<PaStreamIn*>(stream)->AddBuffer(header);
  }
}

}  // namespace vocilex

#include "platform/pulse/pulse_connection.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <vector>

namespace vocilex::pulse {
namespace {

bool ContextFailed(pa_context* context) { return !context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)); }

struct Deadline {
  PulseConnection* connection;
  bool expired = false;
};

void OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
  auto* deadline = static_cast<Deadline*>(userdata);
  deadline->expired = true;
  deadline->connection->Signal();
}

// The mainloop thread moves every played and recorded buffer between our queues and the
// server, on a deadline of about one buffer: it runs above normal threads, real-time
// when the system lets us, else at the highest nice value allowed.
void RaisePriority(pa_mainloop_api*, void*) {
  sched_param param{};
  param.sched_priority = 10;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return;
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), -10);
}

// libpulse sets up its per-thread bookkeeping once per process, on whichever thread asks
// first, guarded by its own atomics. With the mainloop thread and the starting thread
// racing to do it, a thread sanitizer (which cannot see into libpulse) reports a data race
// on that set-up. Freeing a never-started mainloop asks for it on this thread, so it is
// done before the mainloop thread exists and the two threads never race for it.
pa_threaded_mainloop* NewMainloopAfterThreadSetUp() {
  pa_threaded_mainloop_free(pa_threaded_mainloop_new());
  return pa_threaded_mainloop_new();
}

}  // namespace

PulseConnection& PulseConnection::Instance() {
  // Lives until the process ends: streams of other static objects may still use it
  // while static destructors run.
  static PulseConnection* instance = new PulseConnection;
  return *instance;
}

PulseConnection::PulseConnection() : mainloop_(NewMainloopAfterThreadSetUp()) {
  pa_threaded_mainloop_set_name(mainloop_, "vocilex-pulse");
  pa_threaded_mainloop_start(mainloop_);
  pa_threaded_mainloop_lock(mainloop_);
  pa_mainloop_api_once(pa_threaded_mainloop_get_api(mainloop_), RaisePriority, nullptr);
  pa_threaded_mainloop_unlock(mainloop_);
}

bool PulseConnection::WaitLocked(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  // Waiting on the mainloop thread itself (a change notification calling back in) could
  // never end: the loop that would answer is the one waiting. Fail instead.
  if (pa_threaded_mainloop_in_thread(mainloop_)) return false;
  Deadline deadline{this};
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop_);
  struct timeval when;
  gettimeofday(&when, nullptr);
  pa_timeval_add(&when, static_cast<pa_usec_t>(timeoutMs) * PA_USEC_PER_MSEC);
  pa_time_event* timer = api->time_new(api, &when, OnDeadline, &deadline);
  while (!done() && !deadline.expired) pa_threaded_mainloop_wait(mainloop_);
  api->time_free(timer);
  return done();
}

bool PulseConnection::FinishLocked(pa_operation* op, int timeoutMs) {
  if (!op) return false;
  pa_operation_set_state_callback(
      op, [](pa_operation*, void* self) { static_cast<PulseConnection*>(self)->Signal(); }, this);
  // Another thread may replace a failed context while this one waits: hold our own reference.
  pa_context* context = context_ ? pa_context_ref(context_) : nullptr;
  const bool finished = WaitLocked(
      [&] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING || ContextFailed(context); }, timeoutMs);
  const bool done = finished && pa_operation_get_state(op) == PA_OPERATION_DONE;
  if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
  pa_operation_set_state_callback(op, nullptr, nullptr);
  pa_operation_unref(op);
  if (context) pa_context_unref(context);
  return done;
}

bool PulseConnection::WaitUntilReadyLocked(pa_context* context) {
  pa_context_ref(context);
  WaitLocked([&] {
    const pa_context_state_t state = pa_context_get_state(context);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  });
  const bool ready = pa_context_get_state(context) == PA_CONTEXT_READY;
  pa_context_unref(context);
  return ready;
}

void PulseConnection::DropContextLocked() {
  if (!context_) return;
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

pa_context* PulseConnection::ContextLocked() {
  if (context_) {
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) return context_;
    if (PA_CONTEXT_IS_GOOD(state)) {
      // Another thread is connecting right now: wait for it rather than start over.
      pa_context* connecting = context_;
      return WaitUntilReadyLocked(connecting) && context_ == connecting ? context_ : nullptr;
    }
    DropContextLocked();  // the server went away or restarted: connect afresh
  }
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Vocilex");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "org.vocilex.Vocilex");
  pa_context* context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(mainloop_), "Vocilex", props);
  pa_proplist_free(props);
  if (!context) return nullptr;
  pa_context_set_state_callback(context, OnContextState, this);
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    pa_context_unref(context);
    return nullptr;
  }
  context_ = context;
  if (!WaitUntilReadyLocked(context)) {
    if (context_ == context) DropContextLocked();
    return nullptr;
  }
  if (context_ != context) return context_;  // replaced meanwhile (not expected)
  pa_context_set_subscribe_callback(context, OnSubscription, this);
  SubscribeLocked(context);
  return context_;
}

void PulseConnection::SubscribeLocked(pa_context* context) {
  unsigned mask = PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SINK_INPUT;
  if (recordingWatched_.load()) mask |= PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT;
  if (pa_operation* op = pa_context_subscribe(context, static_cast<pa_subscription_mask_t>(mask), nullptr, nullptr)) {
    pa_operation_unref(op);
  }
}

void PulseConnection::OnContextState(pa_context* context, void* self) {
  auto* connection = static_cast<PulseConnection*>(self);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_READY) {
    connection->contextWasReady_ = true;
  } else if (!PA_CONTEXT_IS_GOOD(state) && connection->contextWasReady_) {
    // Only a lost connection counts; a connect attempt that fails while the server is away
    // does not.
    connection->contextWasReady_ = false;
    connection->losses_.fetch_add(1, std::memory_order_acq_rel);
  }
  connection->Signal();
}

void PulseConnection::OnSubscription(pa_context*, pa_subscription_event_type_t type, uint32_t, void* self) {
  auto* connection = static_cast<PulseConnection*>(self);
  const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  // A playback stream's changes (volume, pause) are not asked for; only its coming and going.
  if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT && kind == PA_SUBSCRIPTION_EVENT_CHANGE) return;
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard lock(connection->watchersMutex_);
    for (auto& [token, call] : facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT      ? connection->playbackWatchers_
                               : facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT ? connection->recordingWatchers_
                                                                                 : connection->watchers_) {
      calls.push_back(call);
    }
  }
  for (auto& call : calls) call();
}

uint64_t PulseConnection::WatchSources(std::function<void()> onChange) {
  std::lock_guard lock(watchersMutex_);
  const uint64_t token = nextToken_++;
  watchers_[token] = std::move(onChange);
  return token;
}

uint64_t PulseConnection::WatchPlaybackStreams(std::function<void()> onChange) {
  std::lock_guard lock(watchersMutex_);
  const uint64_t token = nextToken_++;
  playbackWatchers_[token] = std::move(onChange);
  return token;
}

uint64_t PulseConnection::WatchRecordingStreams(std::function<void()> onChange) {
  uint64_t token;
  {
    std::lock_guard lock(watchersMutex_);
    token = nextToken_++;
    recordingWatchers_[token] = std::move(onChange);
  }
  if (!recordingWatched_.exchange(true)) {
    // A connection made before asks for these events now; a later one asks when it is made.
    PulseLock mainloopLock;
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) SubscribeLocked(context_);
  }
  return token;
}

void PulseConnection::UnwatchSources(uint64_t token) {
  // Under the mainloop lock no notification is running, so the watcher's owner may go
  // away as soon as this returns. Tokens are shared by both kinds of watchers.
  PulseLock mainloopLock;
  std::lock_guard lock(watchersMutex_);
  watchers_.erase(token);
  playbackWatchers_.erase(token);
  recordingWatchers_.erase(token);
}

}  // namespace vocilex::pulse

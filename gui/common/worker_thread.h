#pragma once
// A GUI worker thread with its stop event: the thread waits on the stop event among its other
// events (WaitForAnyEvent) and ends when it is set. The record is created, stopped and closed by
// the thread that owns it; only the stop event crosses threads.

#include <functional>
#include <memory>
#include <thread>

#include "platform/wave/wave_event.h"

namespace vocilex {

struct WorkerThread {
  std::thread thread;
  // Shared with the thread, so a thread that outlives Close still has its events.
  struct Events {
    wave::WaveEvent stop;
    wave::WaveEvent finished;
  };
  std::shared_ptr<Events> events;
};

// Creates the stop event (not set) and starts the routine with it; false, record cleared, when
// either cannot be made.
bool StartThreadWithEvent(WorkerThread& record, std::function<void(const wave::WaveEvent& stop)> routine);
// Sets the stop event and waits up to timeoutMs for the thread to end; true when it ended (or
// there is no thread), false when the wait timed out.
bool StopWorkerThread(WorkerThread& record, int timeoutMs);
// Lets go of the thread (one that has not ended runs on by itself) and clears the record.
void CloseWorkerThread(WorkerThread& record);

}  // namespace vocilex

/*
 * Starts a thread that shares its two events with the record, and stops it by setting one and
 * waiting for the other.
 */
#include "gui/common/worker_thread.h"

#include <system_error>

namespace vocilex {

bool StartThreadWithEvent(WorkerThread& record, std::function<void(const wave::WaveEvent& stop)> routine) {
  auto events = std::make_shared<WorkerThread::Events>();
  if (!events->stop.Valid() || !events->finished.Valid()) {
    record = WorkerThread{};
    return false;
  }
  try {
    // The lambda holds its own reference to the events, so clearing the record cannot destroy them
    // under a running routine.
    record.thread = std::thread([events, routine = std::move(routine)] {
      routine(events->stop);
      events->finished.Set();
    });
  } catch (const std::system_error&) {
    record = WorkerThread{};
    return false;
  }
  record.events = std::move(events);
  return true;
}

bool StopWorkerThread(WorkerThread& record, int timeoutMs) {
  if (!record.events || !record.thread.joinable()) return true;
  record.events->stop.Set();
  wave::WaveEvent* finished[] = {&record.events->finished};
  // std::thread::join has no timeout, so the finished event bounds the wait first.
  if (wave::WaitForAnyEvent(finished, 1, timeoutMs) != 0) return false;
  record.thread.join();
  return true;
}

void CloseWorkerThread(WorkerThread& record) {
  if (record.thread.joinable()) {
    if (record.events && record.events->finished.IsSet()) {
      record.thread.join();
    } else {
      // Destroying a joinable std::thread would terminate the program.
      record.thread.detach();
    }
  }
  record = WorkerThread{};
}

}  // namespace vocilex

/*
 * Hands calls from the queuing threads to a single worker through a deque guarded by one mutex.
 * The worker sleeps on the condition variable while idle and leaves once finishing is flagged and
 * the deque is empty.
 */
#include "service/dbus/call_queue.h"

#include <utility>

namespace vocilex {

CallQueue::~CallQueue() { Finish(); }

void CallQueue::Queue(std::function<void()> call) {
  {
    std::lock_guard lock(lock_);
    if (!finished_) {
      calls_.push_back(std::move(call));
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
      wake_.notify_one();
      return;
    }
  }
  call();
}

void CallQueue::Finish() {
  std::thread ending;
  {
    std::lock_guard lock(lock_);
    finished_ = true;
    wake_.notify_one();
    // Moved out so that the join happens without the lock, which Run needs to drain the queue; a
    // second Finish finds no thread to join.
    ending = std::move(thread_);
  }
  if (ending.joinable()) ending.join();
}

void CallQueue::Run() {
  std::unique_lock lock(lock_);
  for (;;) {
    wake_.wait(lock, [this] { return finished_ || !calls_.empty(); });
    if (calls_.empty()) return;  // finishing with nothing left
    std::function<void()> call = std::move(calls_.front());
    calls_.pop_front();
    // Unlocked while the call runs, so that other threads can queue meanwhile.
    lock.unlock();
    call();
    lock.lock();
  }
}

}  // namespace vocilex

#pragma once
// Runs calls one after another, in the order they were queued, on a thread of its own. The
// control object hands it the calls that read sound files (a background of hundreds of MB
// takes seconds), so that the bus thread goes on answering every other call meanwhile.
//
// Any thread may queue; Finish is called by the owner's thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vocilex {

class CallQueue {
 public:
  CallQueue() = default;
  ~CallQueue();
  CallQueue(const CallQueue&) = delete;
  CallQueue& operator=(const CallQueue&) = delete;

  // Queues a call; the thread starts with the first one. After Finish the call runs at once on
  // the caller's thread, so that no call is left without its reply.
  void Queue(std::function<void()> call);
  // Runs what is queued to its end, then ends the thread.
  void Finish();

 private:
  void Run();

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> calls_;  // lock_
  bool finished_ = false;                    // lock_
  std::thread thread_;
};

}  // namespace vocilex

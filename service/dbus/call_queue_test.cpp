#include "service/dbus/call_queue.h"

#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vocilex {
namespace {

// Calls run in the order queued, off the queuing thread, and none is lost at the end: what is
// queued before Finish runs before it returns, and what comes after runs at once, so that no
// caller is left without its reply.
TEST(CallQueueTest, RunsCallsInOrderOffTheCallerAndLosesNoneAtTheEnd) {
  std::vector<int> order;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::thread::id ranOn;
  CallQueue queue;
  queue.Queue([&, released] {
    released.wait();  // the next calls queue up behind this one
    ranOn = std::this_thread::get_id();
    order.push_back(1);
  });
  for (int call = 2; call <= 4; ++call) queue.Queue([&order, call] { order.push_back(call); });
  release.set_value();
  queue.Finish();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_NE(ranOn, std::this_thread::get_id());

  queue.Queue([&] { order.push_back(5); });
  EXPECT_EQ(order.back(), 5);
}

}  // namespace
}  // namespace vocilex

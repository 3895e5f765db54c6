/*
 * Checks the event's latching and the wait's index order, first on one thread and then across two.
 */
#include "platform/wave/wave_event.h"

#include <gtest/gtest.h>

#include <thread>

namespace vocilex::wave {
namespace {

TEST(WaveEvent, StaysSetUntilResetAndWaitReportsLowestIndex) {
  WaveEvent a, b, c;
  ASSERT_TRUE(a.Valid() && b.Valid() && c.Valid());
  WaveEvent* events[] = {&a, &b, &c};
  EXPECT_EQ(WaitForAnyEvent(events, 3, 0), kWaitTimeout);

  c.Set();
  b.Set();
  b.Set();  // setting twice is still one signalled state
  // c was set first, yet b wins because its index 1 is below c's 2.
  EXPECT_EQ(WaitForAnyEvent(events, 3, 0), 1);
  EXPECT_EQ(WaitForAnyEvent(events, 3, 0), 1) << "a wait must not reset the event";
  b.Reset();
  EXPECT_FALSE(b.IsSet());
  EXPECT_EQ(WaitForAnyEvent(events, 3, 0), 2);
  c.Reset();
  c.Reset();  // resetting a clear event is harmless
  EXPECT_EQ(WaitForAnyEvent(events, 3, 0), kWaitTimeout);
}

TEST(WaveEvent, WaitWakesWhenAnotherThreadSets) {
  WaveEvent a, b;
  WaveEvent* events[] = {&a, &b};
  std::thread setter([&] { b.Set(); });
  // The setter may run before the wait begins; the event stays set, so the wake-up isn't missed.
  EXPECT_EQ(WaitForAnyEvent(events, 2, 5000), 1);
  setter.join();
}

}  // namespace
}  // namespace vocilex::wave

/*
 * Checks that a refusal depends on both instance and thread, and that it ends with the guard's
 * scope.
 */
#include "plugins/tarnwickeditor/dispatch_guard.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarnwick {
namespace {

TEST(DispatchGuard, RefusesOnlyTheSameInstanceOnTheSameThread) {
  int first = 0, second = 0;
  DispatchGuard outer(&first);
  ASSERT_TRUE(outer.Entered());
  {
    DispatchGuard other(&second);
    EXPECT_TRUE(other.Entered());
    // The match lies behind the guard of second, so the search must go past the innermost one.
    DispatchGuard nested(&first);
    EXPECT_FALSE(nested.Entered());
    DispatchGuard nestedOther(&second);
    EXPECT_FALSE(nestedOther.Entered());
  }
  bool enteredElsewhere = false;
  // The temporary guard ends on its own thread; join makes the result readable here.
  std::thread([&] { enteredElsewhere = DispatchGuard(&first).Entered(); }).join();
  EXPECT_TRUE(enteredElsewhere);
}

TEST(DispatchGuard, InstanceIsFreeAgainAfterTheGuardEnds) {
  int instance = 0;
  { DispatchGuard guard(&instance); }
  DispatchGuard again(&instance);
  EXPECT_TRUE(again.Entered());
}

}  // namespace
}  // namespace tarnwick

// When the bank, a table or the cutoff scale cannot be allocated the engine reports that it is
// not ready (and the entry point then refuses to create the plug-in) instead of running on
// with a missing piece.
#include <gtest/gtest.h>

#include <new>

#include "plugins/pellix/pellix_test_host.h"

namespace {

// The n-th nothrow allocation from now on fails (0: none).
int failAllocation = 0;

// Allocates through the throwing form, so that the ordinary delete or delete[] pairs with it.
void* Allocate(std::size_t size, bool array) noexcept {
  if (failAllocation > 0 && --failAllocation == 0) return nullptr;
  try {
    return array ? ::operator new[](size) : ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, false); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, true); }

namespace pellix {
namespace {

class NullHost : public PellixEngineHost {
 public:
  void SetParameter(int, float) override { ++calls; }
  void SetParameterAutomated(int, float) override { ++calls; }
  bool HasEditor() const override { return false; }
  void PostEditorUpdate() override {}
  void SetEditorKnobMode(int) override {}
  float SampleRate() const override { return 44100.0f; }
  bool QueryTransport(int, PellixTransport&) override { return false; }
  int calls = 0;
};

TEST(PellixAllocation, EachFailedAllocationLeavesTheEngineNotReady) {
  // The engine allocates two tables, the cutoff scale and the bank.
  for (int failing = 1; failing <= 4; ++failing) {
    NullHost host;
    failAllocation = failing;
    PellixEngine engine(host, 44100.0f);
    failAllocation = 0;
    EXPECT_FALSE(engine.Ready()) << failing;
    EXPECT_EQ(host.calls, 0);
  }
  NullHost host;
  PellixEngine engine(host, 44100.0f);
  EXPECT_TRUE(engine.Ready());
}

}  // namespace
}  // namespace pellix

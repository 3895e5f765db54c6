// The audio thread's path through the host must not allocate: counts the allocations made by
// the calling thread while a block is processed.
#include <gtest/gtest.h>

#include <vector>

#include "audio/base/testing/allocation_counter.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_test_support.h"

namespace vocilex {
namespace {

using testing::FixturePlugin;

class VcxVstEffectRealtime : public testing::VstHostTest {
 protected:
  // Allocations made while `frames` samples go through the host, after one warm-up block.
  size_t allocationsPerBlock(VcxVstEffect& host, uint32_t frames) {
    std::vector<int16_t> block(frames, 1000);
    std::vector<float> in(frames, 0.5f), out(frames, 0.0f);
    host.Process(block.data(), frames * 2);
    testing::AllocationCounter counter;
    for (int round = 0; round < 3; ++round) {
      host.Process(block.data(), frames * 2);
      host.ProcessFloat(in.data(), out.data(), frames);
    }
    return counter.count();
  }
};

TEST_F(VcxVstEffectRealtime, ProcessingEngineSizedBlocksAllocatesNothing) {
  for (const uint32_t hint : {882u, 0u}) {  // the service, and a host without a hint
    VstSetBlockSizeHint(hint);
    VcxVstEffect host;
    ASSERT_EQ(host.Load(FixturePlugin("gain")), VST_OK);
    std::vector<int16_t> first(882, 1000);
    {
      testing::AllocationCounter counter;
      host.Process(first.data(), 882 * 2);  // the very first block, which may switch it on
      EXPECT_EQ(counter.count(), 0u) << "hint " << hint;
    }
    EXPECT_EQ(allocationsPerBlock(host, 882), 0u) << "hint " << hint;
    EXPECT_EQ(allocationsPerBlock(host, 2205), 0u) << "hint " << hint;
  }
}

}  // namespace
}  // namespace vocilex

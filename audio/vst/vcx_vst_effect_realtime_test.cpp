// The audio thread's path through the host must not allocate. This binary counts the
// allocations made by the calling thread while a block is processed; it replaces the global
// allocation functions, so it is kept out of the sanitizer build, which has its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_test_support.h"

namespace {
thread_local bool counting = false;
thread_local int allocations = 0;

void* allocate(std::size_t size) {
  if (counting) ++allocations;
  if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace vocilex {
namespace {

using testing::FixturePlugin;

class VcxVstEffectRealtime : public testing::VstHostTest {
 protected:
  // Allocations made while `frames` samples go through the host, after one warm-up block.
  int allocationsPerBlock(VcxVstEffect& host, uint32_t frames) {
    std::vector<int16_t> block(frames, 1000);
    std::vector<float> in(frames, 0.5f), out(frames, 0.0f);
    host.Process(block.data(), frames * 2);
    allocations = 0;
    counting = true;
    for (int round = 0; round < 3; ++round) {
      host.Process(block.data(), frames * 2);
      host.ProcessFloat(in.data(), out.data(), frames);
    }
    counting = false;
    return allocations;
  }
};

TEST_F(VcxVstEffectRealtime, ProcessingEngineSizedBlocksAllocatesNothing) {
  for (const uint32_t hint : {882u, 0u}) {  // the service, and a host without a hint
    VstSetBlockSizeHint(hint);
    VcxVstEffect host;
    ASSERT_EQ(host.Load(FixturePlugin("gain")), VST_OK);
    std::vector<int16_t> first(882, 1000);
    allocations = 0;
    counting = true;
    host.Process(first.data(), 882 * 2);  // the very first block, which may switch it on
    counting = false;
    EXPECT_EQ(allocations, 0) << "hint " << hint;
    EXPECT_EQ(allocationsPerBlock(host, 882), 0) << "hint " << hint;
    EXPECT_EQ(allocationsPerBlock(host, 2205), 0) << "hint " << hint;
  }
}

}  // namespace
}  // namespace vocilex

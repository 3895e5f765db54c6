/*
 * Feeds ListMem with counting byte patterns, so that the values read back show which blocks were
 * kept and where each begins. The threaded tests run a producer beside the reading test thread and
 * check the content, which must hold whatever the timing. One test holds the list's lock itself to
 * make the list busy.
 */
#include "audio/base/list_mem.h"

#include <gtest/gtest.h>

#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace vocilex {

class ListMemTestAccess {
 public:
  // Hands out the list's own mutex, so a test can hold it against another thread.
  static std::mutex& Lock(ListMem& list) { return list.lock_; }
};

namespace {

// Counts up from first and wraps after 255. The result is often a temporary that dies with the Add
// statement, so a later Get can only be right if the list keeps its own copy.
std::vector<uint8_t> Block(size_t n, uint8_t first) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

TEST(ListMemTest, FullListDropsTheOldestBlocks) {
  ListMem list(100);
  list.Add(Block(40, 0).data(), 40);
  list.Add(Block(40, 40).data(), 40);
  // 40 + 40 + 40 exceeds 100, so the first block goes and values 40 to 119 stay.
  list.Add(Block(40, 80).data(), 40);
  EXPECT_EQ(list.Total(), 80u);
  EXPECT_EQ(list.BlockCount(), 2u);
  std::vector<uint8_t> out(200, 0xEE);
  EXPECT_EQ(list.Get(out.data(), 200), 80u);
  EXPECT_EQ(out[0], 40) << "the oldest block was dropped";
  EXPECT_EQ(out[79], 119);
  EXPECT_EQ(out[80], 0xEE);
}

TEST(ListMemTest, OversizedBlockIsCutToTheLimit) {
  ListMem list(100);
  list.Add(Block(30, 0).data(), 30);
  // The earlier 30 bytes go, and of the 150 the first 100 stay: values 1 to 100.
  list.Add(Block(150, 1).data(), 150);
  EXPECT_EQ(list.Total(), 100u);
  EXPECT_EQ(list.BlockCount(), 1u);
  std::vector<uint8_t> out(100);
  EXPECT_EQ(list.Get(out.data(), 100), 100u);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[99], 100);
}

TEST(ListMemTest, PartlyReadBlockLosesItsRest) {
  ListMem list(100);
  list.Add(Block(40, 0).data(), 40);
  std::vector<uint8_t> out(30, 0xEE);
  EXPECT_EQ(list.Get(out.data(), 30), 30u);
  // A Get that ends inside a block discards its rest, here 10 bytes.
  EXPECT_EQ(list.Total(), 0u);
  EXPECT_EQ(list.Get(out.data(), 30), 0u);
}

TEST(ListMemTest, DataSurvivesWrappingTheRing) {
  ListMem list(100);
  std::vector<uint8_t> out(100);
  for (int round = 0; round < 50; ++round) {
    auto bytes = Block(37, static_cast<uint8_t>(round));
    list.Add(bytes.data(), 37);
    list.Add(bytes.data(), 37);
    ASSERT_EQ(list.Get(out.data(), 100), 74u);
    ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), out.begin() + 37)) << round;
  }
}

TEST(ListMemTest, WithoutLimitNothingIsDropped) {
  ListMem list(0);
  uint32_t total = 0;
  for (int i = 0; i < 2000; ++i) {
    auto bytes = Block(100 + i % 7, static_cast<uint8_t>(i));
    list.Add(bytes.data(), static_cast<uint32_t>(bytes.size()));
    total += static_cast<uint32_t>(bytes.size());
  }
  EXPECT_EQ(list.Total(), total);
  std::vector<uint8_t> out(total);
  EXPECT_EQ(list.Get(out.data(), total), total);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[100], 1) << "second block follows the first";
}

TEST(ListMemTest, TryAddSkipsTheBlockWhileTheListIsBusy) {
  ListMem list(100);
  {
    std::lock_guard<std::mutex> reader(ListMemTestAccess::Lock(list));
    // Needs a second thread: trying a std::mutex that the same thread holds is undefined. The join
    // stays inside the scope so that the lock is still held during the attempt.
    std::thread audio([&] { EXPECT_FALSE(list.TryAdd(Block(40, 0).data(), 40)); });
    audio.join();
  }
  EXPECT_EQ(list.Total(), 0u) << "a skipped block leaves nothing behind";
  EXPECT_TRUE(list.TryAdd(Block(40, 3).data(), 40));
  std::vector<uint8_t> out(40);
  EXPECT_EQ(list.Get(out.data(), 40), 40u);
  EXPECT_EQ(out[0], 3);
}

TEST(ListMemTest, TryAddDropsTheOldestBlockInsteadOfGrowingTheIndex) {
  // Blocks of one byte fill the index long before the bytes reach the limit.
  ListMem list(100000);
  for (int i = 0; i < 1000; ++i) {
    const auto byte = static_cast<uint8_t>(i);
    ASSERT_TRUE(list.TryAdd(&byte, 1));
  }
  const uint32_t held = list.Total();
  ASSERT_LT(held, 1000u);
  EXPECT_EQ(list.BlockCount(), held);
  std::vector<uint8_t> out(held);
  ASSERT_EQ(list.Get(out.data(), held), held);
  // If 300 blocks were held, the first would be number 700, stored as 700 - 512 = 188.
  for (uint32_t i = 0; i < held; ++i) ASSERT_EQ(out[i], static_cast<uint8_t>(1000 - held + i)) << "the newest stay";
}

TEST(ListMemTest, WriterAndReaderThreads) {
  ListMem list(1000);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    auto bytes = Block(64, 7);
    for (int i = 0; i < 20000; ++i) list.Add(bytes.data(), 64);
    done = true;
  });
  std::vector<uint8_t> out(1000);
  while (!done) {
    uint32_t got = list.Get(out.data(), list.Total());
    // Blocks are dropped whole and a cut read loses its rest, so each Get starts at a block's
    // first byte, 7, even if the writer ran between Total and Get.
    for (uint32_t i = 0; i < got; ++i) ASSERT_EQ(out[i], 7 + i % 64);
  }
  writer.join();
  EXPECT_LE(list.Total(), 1000u);
}

// The oscilloscope takes everything and empties the list in one step while a producer goes on
// adding: every block is taken exactly once, in order.
TEST(ListMemTest, TakeAllLosesNoBlockAddedMeanwhile) {
  constexpr uint32_t kBlocks = 20000;
  ListMem list(0);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (uint32_t i = 0; i < kBlocks; ++i) list.Add(&i, sizeof i);
    done = true;
  });
  std::vector<uint32_t> taken, out(kBlocks);
  auto take = [&] {
    const uint32_t got = list.TakeAll(out.data(), kBlocks * sizeof(uint32_t)) / sizeof(uint32_t);
    taken.insert(taken.end(), out.begin(), out.begin() + got);
  };
  while (!done) take();
  writer.join();
  // Fetches what was added after the last take in the loop; after the join nothing more can come.
  take();
  ASSERT_EQ(taken.size(), kBlocks);
  for (uint32_t i = 0; i < kBlocks; ++i) ASSERT_EQ(taken[i], i);
  EXPECT_EQ(list.Total(), 0u);
}

}  // namespace
}  // namespace vocilex

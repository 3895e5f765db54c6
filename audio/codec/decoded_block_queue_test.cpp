#include "audio/codec/decoded_block_queue.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace vocilex {
namespace {

TEST(DecodedBlockQueueTest, KeepsOrderAcrossTheRingsEndAndCountsBlocks) {
  DecodedBlockQueue queue;
  queue.Reserve(100);
  std::vector<int16_t> source(5000);
  std::iota(source.begin(), source.end(), int16_t{1});
  size_t pushed = 0, read = 0;
  std::vector<int16_t> out;
  // Blocks of 37 and reads of 23 walk the ring's end many times.
  for (int round = 0; round < 100; ++round) {
    while (queue.Push(source.data() + pushed, 37)) pushed += 37;
    int16_t buffer[23];
    const size_t got = queue.Read(buffer, 23);
    out.insert(out.end(), buffer, buffer + got);
    read += got;
  }
  ASSERT_EQ(out.size(), read);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], source[i]) << i;

  // A block read to its end leaves the queue; a partly read one stays.
  queue.Clear();
  EXPECT_EQ(queue.Count(), 0u);
  ASSERT_TRUE(queue.Push(source.data(), 60));
  ASSERT_TRUE(queue.Push(source.data(), 30));
  int16_t buffer[100];
  EXPECT_EQ(queue.Read(buffer, 70), 70u);
  EXPECT_EQ(queue.Count(), 1u);
  EXPECT_EQ(buffer[60], source[0]);
  EXPECT_EQ(queue.Read(buffer, 100), 20u);
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_EQ(queue.Read(buffer, 100), 0u);

  // Nothing fits an empty block, a block larger than the room, or a queue never reserved.
  EXPECT_FALSE(queue.Push(source.data(), 0));
  EXPECT_FALSE(queue.Push(source.data(), 101));
  DecodedBlockQueue unreserved;
  EXPECT_FALSE(unreserved.Push(source.data(), 1));
  EXPECT_EQ(unreserved.Read(buffer, 10), 0u);
}

TEST(DecodedBlockQueueTest, GrowingKeepsTheQueuedBlocksWhereverTheyLie) {
  DecodedBlockQueue queue;
  queue.Reserve(100);
  std::vector<int16_t> source(300);
  std::iota(source.begin(), source.end(), int16_t{1});
  int16_t buffer[300];
  // The queue's samples wrap round the ring's end, its front block partly read.
  ASSERT_TRUE(queue.Push(source.data(), 70));
  ASSERT_EQ(queue.Read(buffer, 70), 70u);
  ASSERT_TRUE(queue.Push(source.data(), 50));  // 70..119: wraps
  ASSERT_TRUE(queue.Push(source.data() + 50, 40));
  ASSERT_EQ(queue.Read(buffer, 10), 10u);
  ASSERT_FALSE(queue.Push(source.data() + 90, 60));  // no room yet

  queue.Grow(50);  // smaller than it is: nothing changes
  EXPECT_EQ(queue.Capacity(), 100u);
  queue.Grow(250);
  EXPECT_EQ(queue.Capacity(), 250u);
  EXPECT_EQ(queue.Count(), 2u);
  ASSERT_TRUE(queue.Push(source.data() + 90, 60));
  EXPECT_EQ(queue.Read(buffer, 300), 140u);
  for (size_t i = 0; i < 140; ++i) ASSERT_EQ(buffer[i], source[10 + i]) << i;
  EXPECT_EQ(queue.Count(), 0u);
}

}  // namespace
}  // namespace vocilex

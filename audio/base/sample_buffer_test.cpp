/*
 * Checks the buffer, the queue and the block chain with ramps of rising values, so that a lost,
 * repeated or misplaced sample shows up as a wrong number. Output vectors prefilled with -1 reveal
 * where Read stopped writing.
 */
#include "audio/base/sample_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace vocilex {
namespace {

std::vector<int16_t> Ramp(size_t n, int16_t start = 0) {
  std::vector<int16_t> samples(n);
  std::iota(samples.begin(), samples.end(), start);
  return samples;
}

TEST(SampleBufferTest, AppendFillsUpToCapacity) {
  SampleBuffer buffer;
  buffer.Allocate(10);
  auto samples = Ramp(8);
  EXPECT_EQ(buffer.Append(samples.data(), 8), 8u);
  EXPECT_EQ(buffer.Append(samples.data(), 8), 2u);
  EXPECT_EQ(buffer.Append(samples.data(), 8), 0u) << "a full buffer takes nothing";
  EXPECT_EQ(buffer.Append(nullptr, 8), 0u);
  EXPECT_EQ(buffer.length, 10u);
  EXPECT_EQ(buffer.cursor, buffer.begin);
  EXPECT_EQ(buffer.end - buffer.begin, 10);
  // The second append had room for samples 0 and 1 only, so the last slot holds 1.
  EXPECT_EQ(buffer.data[9], 1);
  buffer.Free();
  EXPECT_EQ(buffer.capacity, 0u);
  EXPECT_EQ(buffer.cursor, nullptr);
}

TEST(SampleBufferListTest, ReadCrossesBuffersAndFreesFinishedOnes) {
  SampleBufferList list;
  std::vector<int16_t> out(100, -1);
  EXPECT_EQ(list.Read(out.data(), 100), 0u);
  EXPECT_EQ(out[0], -1) << "an empty list writes nothing";

  list.Add(Ramp(60).data(), 60);
  list.Add(Ramp(60, 1000).data(), 60);
  list.Add(nullptr, 0);
  EXPECT_EQ(list.Count(), 2u);
  // Takes all 60 samples of the first buffer and 40 of the second, whose last one read is 1000 +
  // 39 = 1039.
  EXPECT_EQ(list.Read(out.data(), 100), 100u);
  EXPECT_EQ(out[59], 59);
  EXPECT_EQ(out[60], 1000);
  EXPECT_EQ(out[99], 1039);
  EXPECT_EQ(list.Count(), 1u);
  std::vector<int16_t> rest(50, -1);
  // Only 60 - 40 = 20 samples are left, so index 20 keeps its -1.
  EXPECT_EQ(list.Read(rest.data(), 50), 20u);
  EXPECT_EQ(rest[0], 1040);
  EXPECT_EQ(rest[20], -1);
  EXPECT_EQ(list.Count(), 0u);
}

TEST(SampleBufferListTest, LoopingFrontBufferKeepsCycling) {
  SampleBufferList list;
  list.Add(Ramp(3).data(), 3);
  list.Front()->loop = true;
  std::vector<int16_t> out(8);
  EXPECT_EQ(list.Read(out.data(), 8), 8u);
  EXPECT_EQ(out, (std::vector<int16_t>{0, 1, 2, 0, 1, 2, 0, 1}));
  // Eight samples are two full rounds of three plus two, so the cursor must have stayed at index 2
  // between the calls.
  EXPECT_EQ(list.Read(out.data(), 2), 2u);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(list.Count(), 1u);
}

TEST(SampleBufferArrayTest, GrowsInBlocksAndConcatenates) {
  SampleBufferArray array;
  auto samples = Ramp(70000);
  array.Append(samples.data(), 30000);
  // The first block takes 35536 of these samples to reach 65536; the other 4464 open a second
  // block.
  array.Append(samples.data() + 30000, 40000);
  EXPECT_EQ(array.Count(), 2u);
  EXPECT_EQ(array.Block(0).fill, 65536u);
  EXPECT_EQ(array.Block(1).fill, 4464u);
  EXPECT_EQ(array.Total(), 70000u);
  SampleBuffer joined;
  EXPECT_EQ(array.Concat(joined), 2u);
  ASSERT_EQ(joined.length, 70000u);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), joined.begin));

  array.Clear();
  array.Append(samples.data(), 10);
  // Reusing the target checks that its former 70000 samples are replaced, not extended.
  EXPECT_EQ(array.Concat(joined), 1u);
  EXPECT_EQ(joined.length, 10u);
}

}  // namespace
}  // namespace vocilex

#include "audio/base/list_mem.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace vocilex {
namespace {

std::vector<uint8_t> Block(size_t n, uint8_t first) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

TEST(ListMemTest, FullListDropsTheOldestBlocks) {
  ListMem list(100);
  list.Add(Block(40, 0).data(), 40);
  list.Add(Block(40, 40).data(), 40);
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
    for (uint32_t i = 0; i < got; ++i) ASSERT_EQ(out[i], 7 + i % 64);
  }
  writer.join();
  EXPECT_LE(list.Total(), 1000u);
}

}  // namespace
}  // namespace vocilex

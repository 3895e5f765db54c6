/*
 * Pins down when Timestretch accepts a format, how it resamples, and how many samples Process
 * keeps of a block. Process works in place and returns the new length; its third argument acts as
 * the target fill and its fourth as the present one, so a fourth above the third shortens the
 * block and one below it lengthens it. The TimestretchProcess tests start from an initialised 8000
 * Hz mono stretcher with a ring of 100000 samples, while the others build their own or use the
 * static resampler.
 */
#include "audio/engine/timestretch.h"

#include <gtest/gtest.h>

#include <vector>

namespace vocilex {
namespace {

// The ring must hold four of the largest blocks: 4 x 160 = 640 passes and 639 does not. The row
// with 641 gets a ring of 4 x 641 = 2564, so only the block size can be the cause of its refusal.
TEST(Timestretch, InitAcceptsOnlyTheTunedFormatAndARoomyRing) {
  struct Case {
    uint32_t rate, channels, minBlock, maxBlock, ring;
    bool accepted;
  } cases[] = {
      {8000, 1, 80, 160, 640, true},  {44100, 1, 80, 160, 640, false}, {8000, 1, 80, 160, 639, false},
      {8000, 2, 80, 160, 640, false}, {8000, 1, 79, 160, 640, false},  {8000, 1, 80, 641, 2564, false},
      {8000, 1, 80, 640, 2560, true},
  };
  for (const Case& c : cases) {
    Timestretch t;
    EXPECT_EQ(t.Init(c.rate, c.channels, c.minBlock, c.maxBlock, c.ring), c.accepted)
        << c.rate << " " << c.channels << " " << c.minBlock << " " << c.maxBlock << " " << c.ring;
    EXPECT_EQ(t.IsInitialised(), c.accepted);
  }
}

// Output i comes from source index i * sourceLength / outputLength, rounded down: i * 20 / 10 = 2i
// when shortening, i * 20 / 40 = i / 2 when lengthening.
TEST(Timestretch, ResampleTakesTheNearestEarlierSample) {
  int16_t source[20];
  for (int i = 0; i < 20; ++i) source[i] = static_cast<int16_t>(i);
  int16_t shorter[10];
  Timestretch::ResampleSegment(source, 20, shorter, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(shorter[i], 2 * i);
  int16_t longer[40];
  Timestretch::ResampleSegment(source, 20, longer, 40);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(longer[i], i / 2);
  // Overlapping source and destination, as when shrinking in place.
  std::vector<int16_t> buffer(source, source + 20);
  // Grown before data() is taken, since resize may move the storage; 5 + 25 = 30 samples are
  // needed.
  buffer.resize(30);
  Timestretch::ResampleSegment(buffer.data(), 20, buffer.data() + 5, 25);
  EXPECT_EQ(buffer[5], 0);
  // The last output reads index 24 * 20 / 25 = 19, a place that output 14 also writes. A plain
  // front-to-back copy would have overwritten it by then.
  EXPECT_EQ(buffer[29], 19);
}

// 160 samples: four loud, rough segments, then four silent ones.
std::vector<int16_t> LoudThenSilent() {
  // Twice the block length, because Process may write more samples than it was given.
  std::vector<int16_t> block(2 * 160, 0);
  for (int i = 0; i < 80; ++i) block[i] = static_cast<int16_t>(i % 2 ? 20000 : -20000);
  return block;
}

class TimestretchProcess : public ::testing::Test {
 protected:
  // EXPECT and not ASSERT: a fatal assertion returns from its function, which a constructor does
  // not allow.
  TimestretchProcess() { EXPECT_TRUE(stretch.Init(8000, 1, 80, 160, 100000)); }
  Timestretch stretch;
};

TEST_F(TimestretchProcess, ChangesFallIntoTheQuietSegmentsFromTheBack) {
  std::vector<int16_t> block = LoudThenSilent();
  const std::vector<int16_t> original = block;
  // 30 samples too many: the last silent segment goes, and 10 samples of the one before.
  ASSERT_EQ(stretch.Process(block.data(), 160, 1000, 1030, 0, 0), 130);
  for (int i = 0; i < 80; ++i) ASSERT_EQ(block[i], original[i]) << i;
  for (int i = 80; i < 130; ++i) ASSERT_EQ(block[i], 0) << i;

  block = LoudThenSilent();
  // Now 30 samples too few: the block grows to 160 + 30 = 190, and the loud half must still come
  // through sample for sample.
  ASSERT_EQ(stretch.Process(block.data(), 160, 1030, 1000, 0, 0), 190);
  for (int i = 0; i < 80; ++i) ASSERT_EQ(block[i], original[i]) << i;
  for (int i = 80; i < 190; ++i) ASSERT_EQ(block[i], 0) << i;
}

TEST_F(TimestretchProcess, LoudRoughAudioPassesUnchanged) {
  std::vector<int16_t> block(320);
  for (int i = 0; i < 160; ++i) block[i] = static_cast<int16_t>(i % 2 ? 20000 : -20000);
  const std::vector<int16_t> original = block;
  // 500 samples too many, yet no segment is quiet or smooth enough to give any up.
  EXPECT_EQ(stretch.Process(block.data(), 160, 0, 500, 0, 0), 160);
  EXPECT_EQ(block, original);
}

TEST_F(TimestretchProcess, TheChangeIsLimitedToTheDistanceFromTheTarget) {
  std::vector<int16_t> silence(320, 0);
  EXPECT_EQ(stretch.Process(silence.data(), 160, 1000, 1005, 0, 0), 155);
  EXPECT_EQ(stretch.Process(silence.data(), 160, 1000, 1000, 0, 0), 160) << "at the target";
  // The excess of 5000 is more than the block holds, so the cut stops at its 160 samples.
  EXPECT_EQ(stretch.Process(silence.data(), 160, 0, 5000, 0, 0), 0) << "a silent block may vanish entirely";
}

TEST_F(TimestretchProcess, NoRoomInTheRingGivesNothing) {
  std::vector<int16_t> silence(320, 0);
  // 100000 - 99700 = 300 < 2 x 160
  EXPECT_EQ(stretch.Process(silence.data(), 160, 99710, 99700, 0, 0), 0);
}

TEST(TimestretchUninitialised, LeavesTheBlockAlone) {
  Timestretch t;
  std::vector<int16_t> silence(320, 0);
  // With Init done, this excess of 1000 would remove the whole silent block.
  EXPECT_EQ(t.Process(silence.data(), 160, 0, 1000, 0, 0), 160);
}

}  // namespace
}  // namespace vocilex

/*
 * Tests the processor at two levels: whole streams through Tick, for start-up and refusals, and
 * single frames through ModifyFrame, where the triangle and the smoothing can be computed by hand.
 */
#include "plugins/ferrolune/pvoc_bin_sweep.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ferrolune {
namespace {

TEST(PvocBinSweep, InitRefusesBadArgumentsAndASecondSetUp) {
  struct Case {
    int rate, length, hop;
  };
  // Each case breaks one limit; 513 is just above half of 1024.
  for (Case c : {Case{0, 1024, 256}, Case{44100, 0, 256}, Case{44100, 1024, 0}, Case{44100, 1024, 513}}) {
    PvocBinSweep sweep;
    EXPECT_FALSE(sweep.Init(c.rate, c.length, c.hop, 2)) << c.rate << " " << c.length << " " << c.hop;
    EXPECT_EQ(sweep.Tick(0.5f, 0.5f, 0.5f, 0.5f), 0.0f);
  }
  PvocBinSweep sweep;
  EXPECT_TRUE(sweep.Init(44100, 1023, 256, 2));
  // These arguments are valid, so only the earlier success can cause the refusal.
  EXPECT_FALSE(sweep.Init(44100, 1024, 256, 2));
}

TEST(PvocBinSweep, FirstTenBlocksAreSilentWhateverTheInput) {
  PvocBinSweep sweep;
  ASSERT_TRUE(sweep.Init(44100, 1024, 256, 2));
  std::mt19937 random(2);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  // The tenth frame, the first to deliver samples, is computed in tick 2559 after that tick's
  // output was read, so it is first heard at tick 2560.
  for (int i = 0; i < 2560; ++i) ASSERT_EQ(sweep.Tick(noise(random), 0.7f, 0.8f, 0.2f), 0.0f) << i;
  float later = 0.0f;
  for (int i = 0; i < 256; ++i) later = std::max(later, std::fabs(sweep.Tick(noise(random), 0.7f, 0.8f, 0.2f)));
  EXPECT_GT(later, 0.0f);
}

// The triangle runs from the top channel down, by sweep / 128 per channel; smoothing mixes in
// the amplitudes of the previous frame.
TEST(PvocBinSweep, FrameChangesFollowTheSweepAndTheSmoothing) {
  PvocBinSweep sweep;
  ASSERT_TRUE(sweep.Init(44100, 1024, 256, 2));
  const int channels = 513;
  std::vector<float> amplitudes(channels, 1.0f), frequencies(channels, 100.0f);
  sweep.ModifyFrame(amplitudes.data(), frequencies.data(), channels, 0.5f, 1.0f, 0.25f);
  // The triangle advances before it is used, so the top channel sees one step, not 0. Channel 385
  // sees 128 steps, exactly 1, which does not fold yet; one more step gives 2 - 129/128 = 127/128.
  EXPECT_FLOAT_EQ(frequencies[512], 0.5f * (1.0f / 128) * 100.0f);
  EXPECT_FLOAT_EQ(frequencies[512 - 127], 0.5f * 1.0f * 100.0f);  // top of the triangle
  EXPECT_FLOAT_EQ(frequencies[512 - 128], 0.5f * (127.0f / 128) * 100.0f);
  EXPECT_NEAR(frequencies[512 - 255], 0.0f, 1e-4f);  // back at the bottom
  EXPECT_FLOAT_EQ(amplitudes[0], 0.75f);             // previous amplitudes were 0

  std::vector<float> next(channels, 0.0f), nextFrequencies(channels, 100.0f);
  // Smoothing 1 ignores the new zero amplitudes and returns the 0.75 stored by the first call, so
  // the order of the two calls matters.
  sweep.ModifyFrame(next.data(), nextFrequencies.data(), channels, 1.0f, 0.0f, 1.0f);
  for (int k = 0; k < channels; ++k) {
    ASSERT_FLOAT_EQ(next[k], 0.75f) << "frozen amplitude, channel " << k;
    ASSERT_EQ(nextFrequencies[k], 0.0f) << "no sweep, channel " << k;
  }
}

}  // namespace
}  // namespace ferrolune

// The recorder's hand-over from the engine thread: a full ring drops whole blocks and counts
// them, the drain thread keeps the ring free while a recording runs, and a save takes every
// block recorded before it and none after.

#include "service/pipeline/call_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/codec/audio_file_stream.h"

namespace vocilex {
namespace {

constexpr uint32_t kSamples = 100;

std::vector<int16_t> Constant(int16_t value) { return std::vector<int16_t>(kSamples, value); }

// Room for exactly `blocks` records of kSamples samples.
size_t RingFor(size_t blocks) { return blocks * (sizeof(RecordRing::Header) + kSamples * sizeof(int16_t)); }

TEST(CallRecorderTest, AFullRingDropsWholeBlocksAndKeepsTheOrderOfTheRest) {
  LoadResStrings();
  // Recording without Start: the drain thread is never woken, so only Samples and Save drain.
  std::atomic<bool> recording{true};
  CallRecorder recorder(recording, RingFor(2));
  for (int16_t value : {1, 2, 3, 4, 5}) recorder.AddOutgoing(Constant(value).data(), kSamples, 0);
  EXPECT_EQ(recorder.DroppedBlocks(), 3u);
  EXPECT_EQ(recorder.Samples(), 2 * kSamples);
  recorder.AddOutgoing(Constant(6).data(), kSamples, 0);
  EXPECT_EQ(recorder.DroppedBlocks(), 3u) << "draining made room again";

  ::vocilex::testing::TempFolder folder;
  const std::string wav = folder.File("call.wav");
  ASSERT_TRUE(recorder.Save(wav));
  AudioFileStream saved;
  ASSERT_EQ(saved.OpenMediaFile(wav), AC_OK);
  std::vector<int16_t> samples(4 * kSamples, 0);
  saved.MixInto(samples.data(), samples.size());
  for (const auto& [index, value] : {std::pair{0u, 1},
                                     {kSamples - 1, 1},
                                     {kSamples, 2},
                                     {2 * kSamples, 6},
                                     {3 * kSamples - 1, 6},
                                     {3 * kSamples, 0}}) {
    EXPECT_EQ(samples[index], value) << index;
  }
}

TEST(CallRecorderTest, TheDrainThreadEmptiesTheRingWhileRecording) {
  std::atomic<bool> recording{false};
  CallRecorder recorder(recording, RingFor(2));
  recorder.Start();
  // Without the drain thread only the first two of these would fit.
  for (int block = 0; block < 20; ++block) {
    recorder.AddOutgoing(Constant(1000).data(), kSamples, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GT(recorder.Samples(), 2 * kSamples);
  EXPECT_EQ(recorder.Samples(), (20 - recorder.DroppedBlocks()) * kSamples);
}

TEST(CallRecorderTest, SaveTakesEveryBlockRecordedBeforeItAndNoneAfter) {
  std::atomic<bool> recording{false};
  CallRecorder recorder(recording);
  std::atomic<bool> running{true};
  std::thread engine([&] {
    const auto block = Constant(5000);
    while (running) {
      recorder.AddIncoming(block.data(), kSamples);
      recorder.AddOutgoing(block.data(), kSamples, 0);
    }
  });
  for (int round = 0; round < 20; ++round) {
    recorder.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(recorder.Save(""));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A block that saw the recording on but reached the ring after the save would show here.
    ASSERT_EQ(recorder.Samples(), 0u) << "round " << round;
  }
  running = false;
  engine.join();
}

}  // namespace
}  // namespace vocilex

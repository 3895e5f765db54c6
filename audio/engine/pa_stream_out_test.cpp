#include "audio/engine/pa_stream_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "audio/engine/engine_test_support.h"
#include "audio/engine/pa_stream_in.h"

namespace vocilex {
namespace {

using testing::Eventually;
using testing::RecordingEngine;
using wave::Direction;

class PaStreamOutTest : public testing::MemoryDriverTest {
 protected:
  PaStreamOutTest() {
    driver.AddDevice(Direction::Output, "Speaker");
    EXPECT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
  }
  wave::MemoryWaveStream* Device() { return driver.LastStream(Direction::Output); }

  RecordingEngine engine;
  PaStreamOut out;
  std::vector<char> block = std::vector<char>(1764, 7);
};

TEST_F(PaStreamOutTest, WriteResults) {
  EXPECT_EQ(out.Write(block.data(), 1764, 0), kPaSuccess) << "closed: nothing written";
  ASSERT_EQ(out.Open(0, 16, 44100, 20, 10, &engine), kPaSuccess);
  EXPECT_EQ(out.Write(block.data(), 1764, 0), kPaSuccess) << "not started: nothing written";
  out.Start();
  EXPECT_EQ(out.Write(block.data(), 0, 0), kPaSuccess) << "empty block";
  EXPECT_EQ(Device()->QueuedCount(), 0u);

  for (int i = 0; i < 10; ++i) ASSERT_EQ(out.Write(block.data(), 1764, 0), kPaSuccess) << i;
  EXPECT_EQ(out.Write(block.data(), 1764, 0), kPaNoFreeBuffer) << "the device plays nothing back";
  EXPECT_EQ(Device()->QueuedCount(), 10u);

  ASSERT_TRUE(Device()->CompleteNext());
  EXPECT_EQ(out.Write(block.data(), 1766, 0), kPaInvalidParam) << "larger than a buffer is refused";
  Device()->FailQueueing(wave::kWaveError);
  EXPECT_EQ(out.Write(block.data(), 1764, 0), kPaIoError);
  Device()->Vanish();
  EXPECT_EQ(out.Write(block.data(), 1764, 0), kPaNoDriver);
}

TEST_F(PaStreamOutTest, PlayedBuffersComeBackInWriteOrderWithTheirUserValue) {
  ASSERT_EQ(out.Open(0, 16, 44100, 20, 4, &engine), kPaSuccess);
  out.Start();
  // Stop with buffers queued, then go on: the ring position carries over and the
  // buffers must still be handed back in order.
  ASSERT_EQ(out.Write(block.data(), 1764, 100), kPaSuccess);
  ASSERT_EQ(out.Write(block.data(), 1764, 101), kPaSuccess);
  ASSERT_EQ(out.Stop(), kPaSuccess);
  ASSERT_TRUE(Eventually([&] {
    PaQueueInfo q;
    out.GetQueueInfo(q);
    return q.queuedCount == 0;
  }));
  out.Start();
  for (uint32_t value = 1; value <= 6; ++value) {
    ASSERT_EQ(out.Write(block.data(), 882 + value * 2, value), kPaSuccess);
    ASSERT_TRUE(Device()->CompleteNext());
    ASSERT_TRUE(Eventually([&] { return engine.CallCount() == value; }))
        << "value " << value << " calls " << engine.CallCount();
  }
  const auto calls = engine.Calls();
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(calls[i].message, kPaMsgOutputDone);
    EXPECT_EQ(calls[i].userValue, i + 1);
    EXPECT_EQ(calls[i].bytes, 882 + (i + 1) * 2);
    EXPECT_EQ(calls[i].index, (i + 2) % 4);
  }
  EXPECT_EQ(Device()->Played().size(), 6 * 882 + 2 * 21u);
}

TEST_F(PaStreamOutTest, QueueInfoCountsWrittenBytesWhileStarted) {
  ASSERT_EQ(out.Open(0, 16, 44100, 20, 4, &engine), kPaSuccess);
  out.Start();
  ASSERT_EQ(out.Write(block.data(), 1000, 0), kPaSuccess);
  ASSERT_EQ(out.Write(block.data(), 500, 0), kPaSuccess);
  PaQueueInfo q;
  out.GetQueueInfo(q);
  EXPECT_EQ(q.bufferCount, 4u);
  EXPECT_EQ(q.queuedCount, 2u);
  EXPECT_EQ(q.freeCount, 2u);
  EXPECT_EQ(q.totalBytes, 4 * 1764u);
  EXPECT_EQ(q.queuedBytes, 1500u);
  EXPECT_EQ(q.freeBytes, 4 * 1764u - 1500u);
}

// Ring control: limits 40 and 60 ms at 44100 Hz on 80 ms buffers.
class RingControlTest : public PaStreamOutTest {
 protected:
  RingControlTest() {
    EXPECT_EQ(out.Open(0, 16, 44100, 80, 10, &engine), kPaSuccess);
    out.Start();
    out.SetRing(kMin, kMax, nullptr);
  }
  void Queue(std::initializer_list<uint32_t> samples) {
    for (uint32_t n : samples) ASSERT_EQ(out.Write(pcm.data(), n * 2, 0), kPaSuccess);
  }
  int Control(int samples, int* action) {
    std::vector<int16_t> data(2 * samples, 0);
    return out.RingControl(data.data(), samples, action);
  }
  static constexpr uint32_t kMin = 1764, kMax = 2646;
  std::vector<int16_t> pcm = std::vector<int16_t>(3528, 0);
};

TEST_F(RingControlTest, DecisionTable) {
  struct Case {
    std::initializer_list<uint32_t> queued;
    int action;
  } cases[] = {
      {{882}, kRingStretch},        // below the minimum
      {{882, 882}, kRingNone},      // exactly at the minimum
      {{1764, 882}, kRingNone},     // exactly at the maximum
      {{3528}, kRingNone},          // above, but a single buffer
      {{1764, 1764}, kRingShrink},  // above with two buffers
  };
  for (const Case& c : cases) {
    ASSERT_EQ(out.Stop(), kPaSuccess);
    out.Start();
    Queue(c.queued);
    int action = -1;
    const int result = Control(882, &action);
    EXPECT_EQ(action, c.action) << "queued " << *c.queued.begin() << "+...";
    if (c.action == kRingNone) {
      EXPECT_EQ(result, 882);
    }
    if (c.action == kRingStretch) {
      EXPECT_GT(result, 882) << "silence is lengthened";
    }
  }
}

TEST_F(RingControlTest, LastingOverflowShrinksThreeTimesThenDropsOne) {
  Queue({1764, 1764});
  const int expected[] = {kRingShrink, kRingShrink, kRingShrink, kRingDrop, kRingShrink, kRingShrink, kRingDrop};
  for (int i = 0; i < 7; ++i) {
    int action = -1;
    const int result = Control(882, &action);
    EXPECT_EQ(action, expected[i]) << "block " << i;
    if (action == kRingDrop) {
      EXPECT_EQ(result, 0);
    }
  }
  EXPECT_STREQ(RingActionText(kRingDrop), "force");
  EXPECT_STREQ(RingActionText(kRingShrink), "-");
  EXPECT_STREQ(RingActionText(kRingStretch), "+");
  EXPECT_STREQ(RingActionText(kRingNone), "");
}

TEST_F(RingControlTest, OverflowCountRestartsOnlyWhenTheQueueIsWithinItsLimits) {
  // Each step sets the queue afresh and names the action the next block must get.
  struct Step {
    std::initializer_list<uint32_t> queued;
    int action;
  } steps[] = {
      {{1764, 1764}, kRingShrink}, {{1764, 1764}, kRingShrink}, {{882}, kRingStretch},  // leaves the count alone
      {{1764, 1764}, kRingShrink}, {{1764, 1764}, kRingDrop},   {{1764, 1764}, kRingShrink},
      {{882, 882}, kRingNone},  // within limits: count restarts
      {{1764, 1764}, kRingShrink}, {{1764, 1764}, kRingShrink}, {{1764, 1764}, kRingShrink},
      {{1764, 1764}, kRingDrop},
  };
  int n = 0;
  for (const Step& step : steps) {
    ASSERT_EQ(out.Stop(), kPaSuccess);
    out.Start();
    Queue(step.queued);
    int action = -1;
    Control(882, &action);
    EXPECT_EQ(action, step.action) << "step " << n;
    ++n;
  }
}

// A sound server whose graph cycle does not divide the block hands the blocks over in a
// sawtooth, so the queue found before each block swings around its level. Each case gives the
// queue before each block in 20 ms blocks (limits: 2 and 3) and the action each block must
// get: '.' none, '-' shrink, 'D' drop, '+' stretch.
TEST_F(RingControlTest, JudgesTheQueueOverTheBlocksOfOneServerBeat) {
  struct Case {
    const char* what;
    std::string queued;
    std::string actions;
  };
  const Case cases[] = {
      {"a burst above the maximum once a beat", "3333333333333343333333333333334433333333333333443333333334",
       std::string(58, '.')},
      {"a late block below the minimum once a beat", "2222222122222221222222210222222212222222", std::string(40, '.')},
      {"an excess in every block of a beat", "3333" + std::string(22, '4'), "...." + std::string(15, '.') + "---D--D"},
      {"a shortage before each of the last four blocks, filled once", "2222" + std::string(6, '1'), ".......++."},
      {"a fresh stream is judged on its first block", "0012", "+++."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(out.Stop(), kPaSuccess);
    out.Start();
    std::string got;
    for (char blocks : c.queued) {
      while (Device()->QueuedCount() > static_cast<size_t>(blocks - '0')) ASSERT_TRUE(Device()->CompleteNext());
      while (Device()->QueuedCount() < static_cast<size_t>(blocks - '0')) Queue({882});
      int action = -1;
      Control(882, &action);
      got += action == kRingShrink ? '-' : action == kRingDrop ? 'D' : action == kRingStretch ? '+' : '.';
    }
    EXPECT_EQ(got, c.actions);
  }
}

TEST_F(RingControlTest, StretchKeepsEverySampleItCannotChange) {
  EXPECT_TRUE(out.IsStretchEnabled());
  // A loud block cannot be changed: 5 x 160 + 80 samples go through the stretch, and
  // the last 2 (too few to stretch) are kept, so nothing is lost.
  std::vector<int16_t> data(2 * 882);
  for (int i = 0; i < 882; ++i) data[i] = static_cast<int16_t>(i % 2 ? 20000 : -20000 + i);
  const std::vector<int16_t> original = data;
  ASSERT_EQ(out.Stretch(data.data(), 882, 5000, 1000), 882);
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 882, original.begin()));
  EXPECT_EQ(out.Stretch(data.data(), 79, 1000, 1000), 79);
  EXPECT_EQ(out.Stretch(data.data(), 0, 1000, 1000), 0);
}

TEST_F(RingControlTest, StretchMovesTheQueueToTheTargetOnceForTheWholeBlock) {
  // Silence can change freely; the pieces together lengthen by the distance, not by it
  // once per piece.
  std::vector<int16_t> silence(2 * 882, 0);
  EXPECT_EQ(out.Stretch(silence.data(), 882, 1000, 900), 982);
  EXPECT_EQ(out.Stretch(silence.data(), 882, 900, 1000), 782);
}

// The engine thread may go on handing blocks to a playback that is stopped or being reopened
// (its capture still runs): they leave the block and the stream's state as they are.
TEST_F(RingControlTest, AStreamThatIsNotStartedLeavesTheBlockAsItIs) {
  ASSERT_EQ(out.Stop(), kPaSuccess);
  int action = -1;
  EXPECT_EQ(Control(882, &action), 882);
  EXPECT_EQ(action, kRingNone);
  EXPECT_EQ(out.Write(pcm.data(), 1764, 0), kPaSuccess);
  EXPECT_EQ(Device()->QueuedCount(), 0u);
}

// An engine whose microphone callback passes each block through ring control to a playback,
// as the service's pipeline does: the writes come from the real engine thread.
class PassThroughEngine : public PortAudio {
 public:
  explicit PassThroughEngine(PaStreamOut& out) : out_(out) {}
  ~PassThroughEngine() override { StopEngine(); }
  void OnInputData(PaBufferInfo* buffer) override {
    int16_t data[2 * 882];
    const int samples = static_cast<int>(std::min<uint32_t>(buffer->bytesUsed / 2, 882));
    std::memcpy(data, buffer->data, static_cast<size_t>(samples) * 2);
    int action = kRingNone;
    const int result = out_.RingControl(data, samples, &action);
    if (out_.Write(data, static_cast<uint32_t>(result) * 2, 0) == kPaStreamBusy) ++busy;
    ++blocks;
  }
  std::atomic<uint32_t> blocks{0};
  std::atomic<uint32_t> busy{0};

 private:
  PaStreamOut& out_;
};

class ReopenTest : public testing::MemoryDriverTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  ReopenTest() {
    driver.AddDevice(Direction::Input, "Mic", "mic");
    driver.AddDevice(Direction::Output, "Speaker", "speaker");
    EXPECT_EQ(engine.StartEngine(GetParam()), kPaSuccess);
    EXPECT_EQ(in.Open(0, 16, 44100, 20, 4, &engine), kPaSuccess);
    EXPECT_EQ(in.Start(), kPaSuccess);
    out.SetRing(1764, 2646, nullptr);
  }
  ~ReopenTest() override {
    driver.Release();
    engine.StopEngine();
  }
  // One recorded block; true once the engine thread has passed it on.
  bool Speak() {
    const uint32_t before = engine.blocks;
    const std::vector<int16_t> voice(882, 1000);
    return driver.CompleteNextOn(Direction::Input, "mic", voice.data(), voice.size() * 2) == 1 &&
           Eventually([&] { return engine.blocks > before; });
  }
  // Holds that call on the speaker while `control` runs on a controlling thread; true if the
  // engine thread passed on two recorded blocks meanwhile.
  bool SpeakTwiceWhileHeld(wave::HeldCall call, const std::function<void()>& control) {
    driver.Hold(call, Direction::Output, "speaker");
    std::thread controlling(control);
    const bool spoken = driver.WaitUntilHeld() && Speak() && Speak();
    driver.Release();
    controlling.join();
    return spoken;
  }

  PaStreamOut out;
  PassThroughEngine engine{out};
  PaStreamIn in;
};

// Reopening a playback resets it, and a sound server's reset takes its time. The reset holds no
// lock: the engine thread goes on with the microphone meanwhile, and the blocks it meets while
// the playback is stopped for reopening are counted, not passed off as written.
TEST_P(ReopenTest, TheEngineThreadGoesOnWhileAPlaybackItWritesToIsReset) {
  ASSERT_EQ(out.Open(0, 16, 44100, 40, 10, &engine), kPaSuccess);
  out.Start();
  ASSERT_TRUE(Speak());
  ASSERT_EQ(out.BlocksWritten(), 1u);

  EXPECT_TRUE(SpeakTwiceWhileHeld(wave::HeldCall::Reset, [&] { out.Open(0, 16, 44100, 40, 10, &engine); }))
      << "the microphone waited for the playback's reset";
  EXPECT_EQ(engine.busy, 0u) << "the reset holds no lock";
  EXPECT_EQ(out.SkippedBlocks(), 2u);
  EXPECT_EQ(out.BlocksWritten(), 1u) << "nothing written to a stopped playback";

  out.Start();
  ASSERT_TRUE(Speak());
  EXPECT_EQ(out.SkippedBlocks(), 2u) << "started again: written";
  EXPECT_EQ(driver.LastStream(Direction::Output)->QueuedCount(), 1u);
}

// Another thread writes to the playback too, and its write waits for the sound server under the
// stream's lock: the engine thread does not wait with it. Its blocks are refused as busy and
// counted.
TEST_P(ReopenTest, TheEngineThreadGoesOnWhileAnotherThreadWritesToThePlayback) {
  ASSERT_EQ(out.Open(0, 16, 44100, 40, 10, &engine), kPaSuccess);
  out.Start();
  ASSERT_TRUE(Speak());

  const std::vector<int16_t> sound(882, 500);
  EXPECT_TRUE(SpeakTwiceWhileHeld(wave::HeldCall::Write, [&] { out.Write(sound.data(), 1764, 0); }))
      << "the microphone waited for the other thread's write";
  EXPECT_EQ(engine.busy, 2u);
  EXPECT_EQ(out.SkippedBlocks(), 2u);
  EXPECT_EQ(out.BlocksWritten(), 2u) << "the first block and the other thread's";
}

// The same, over and over while the device plays: the engine thread writing and stretching
// while the controlling thread reopens (the sanitizer builds watch the stream's state).
TEST_P(ReopenTest, ReopenedWhileTheEngineThreadWritesToIt) {
  std::atomic<bool> running{true};
  std::thread soundCard([&] {
    std::vector<int16_t> voice(882);
    for (int i = 0; i < 882; ++i) voice[i] = static_cast<int16_t>(i % 40 < 20 ? 0 : 3000);
    while (running) {
      driver.CompleteNextOn(Direction::Input, "mic", voice.data(), voice.size() * 2);
      driver.CompleteAllQueued(Direction::Output);
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 200; ++round) {
    ASSERT_EQ(out.Open(0, 16, 44100, 40, 10, &engine), kPaSuccess) << round;
    out.Start();
    const uint32_t before = engine.blocks;
    ASSERT_TRUE(Eventually([&] { return engine.blocks > before; })) << round;
  }
  running = false;
  soundCard.join();
  out.Close();
}

INSTANTIATE_TEST_SUITE_P(BothModes, ReopenTest, ::testing::Values(kPaEventMode, kPaThreadMode),
                         [](const auto& info) { return info.param == kPaEventMode ? "Events" : "Messages"; });

TEST_F(PaStreamOutTest, SmallRingDisablesStretching) {
  ASSERT_EQ(out.Open(0, 16, 8000, 20, 3, &engine), kPaSuccess);  // 480 samples < 640
  EXPECT_FALSE(out.IsStretchEnabled());
  std::vector<int16_t> data(400, 0);
  EXPECT_EQ(out.Stretch(data.data(), 160, 0, 1000), 160);
}

}  // namespace
}  // namespace vocilex

/*
 * Drives the audio engine against an in-memory wave driver, with the test playing the hardware: it
 * finishes queued buffers by hand and checks which callbacks follow and in what order. A stream
 * needs a running engine before it opens and must be started before buffers can be finished on it.
 * Callbacks arrive on the engine's own thread, so results are awaited with Eventually and read
 * afterwards. The cases cover service order, the wait limit, closing from inside a callback,
 * time-outs, buffers that stay with the driver, and a fault that ends the process.
 */
#include "audio/engine/port_audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "audio/base/log.h"
#include "audio/engine/engine_test_support.h"
#include "audio/engine/pa_stream_in.h"
#include "audio/engine/pa_stream_out.h"

namespace vocilex {
namespace {

using testing::Eventually;
using testing::RecordingEngine;
using wave::Direction;

class PortAudioTest : public testing::MemoryDriverTest {
 protected:
  PortAudioTest() {
    driver.AddDevice(Direction::Input, "Mic A");
    driver.AddDevice(Direction::Input, "Mic B");
    driver.AddDevice(Direction::Input, "Mic C");
    driver.AddDevice(Direction::Output, "Speaker");
  }
  // Counts streams in the order they were opened, not devices: with 63 streams open on device 0,
  // Input(61) is the 62nd of them. An index past the end throws instead of returning null.
  wave::MemoryWaveStream* Input(size_t i) { return driver.Streams(Direction::Input).at(i); }
};

TEST_F(PortAudioTest, StartAndStopFollowTheModeRules) {
  RecordingEngine engine;
  EXPECT_EQ(engine.StopEngine(), kPaSuccess) << "never started";
  // 0x30000 is neither of the two mode values; the refusal must also leave no thread behind, which
  // the next check confirms.
  EXPECT_EQ(engine.StartEngine(0x30000), kPaInvalidParam);
  EXPECT_FALSE(engine.IsRunning());

  PaStreamIn stream;
  EXPECT_EQ(stream.Open(0, 16, 44100, 20, 4, &engine), kPaInvalidParam) << "engine not running";
  ASSERT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
  EXPECT_TRUE(engine.IsRunning());
  EXPECT_EQ(stream.Open(kPaNoDevice, 16, 44100, 20, 4, &engine), kPaInvalidParam);
  // The fixture adds three input devices, so 7 lies past the last one. The same stream object is
  // used for all these refused opens and must still open properly afterwards.
  EXPECT_EQ(stream.Open(7, 16, 44100, 20, 4, &engine), kPaOpenError) << "no such device";
  EXPECT_EQ(stream.Open(0, 16, 44100, 20, 0, &engine), kPaInvalidParam) << "no buffers";
  // 65535 ms at 44100 Hz is 2,890,093 samples or 5,780,186 bytes; 256 such buffers come to about
  // 1.48 GB.
  EXPECT_EQ(stream.Open(0, 16, 44100, 65535, 256, &engine), kPaInvalidParam) << "a ring of gigabytes";
  // Multiplied in 32 bits, 0xFFFFFFFF * 0xFFFFFFFF leaves 1, so a wrapped size would look tiny and
  // pass a plain upper limit.
  EXPECT_EQ(stream.Open(0, 16, 0xFFFFFFFFu, 0xFFFFFFFFu, 4, &engine), kPaInvalidParam) << "a buffer size that wraps";
  ASSERT_EQ(stream.Open(0, 12, 44100, 20, 4, &engine), kPaSuccess);
  // 44100 samples a second * 20 ms / 1000 = 882 samples, and at two bytes each 1764 bytes.
  EXPECT_EQ(stream.GetBufferSamples(), 882u);
  EXPECT_EQ(stream.GetBufferBytes(), 1764u) << "12 bits are rounded up to 16";
  ASSERT_EQ(stream.Start(), kPaSuccess);

  // Starting again stops first; stopping closes every stream.
  ASSERT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
  EXPECT_EQ(stream.GetHandle(), nullptr);
  EXPECT_EQ(engine.StopEngine(), kPaSuccess);
  EXPECT_FALSE(engine.IsRunning());
}

TEST_F(PortAudioTest, EarlierStreamIsServedFirstOneBufferPerWakeUpInRingOrder) {
  RecordingEngine engine;
  ASSERT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
  PaStreamIn gate, a, b;
  ASSERT_EQ(gate.Open(0, 16, 44100, 20, 2, &engine), kPaSuccess);
  ASSERT_EQ(a.Open(1, 16, 44100, 20, 4, &engine), kPaSuccess);
  ASSERT_EQ(b.Open(2, 16, 44100, 20, 4, &engine), kPaSuccess);
  for (PaStreamIn* s : {&gate, &a, &b}) ASSERT_EQ(s->Start(), kPaSuccess);

  // Hold the engine inside the gate's callback while both others finish buffers.
  engine.HoldNextCallback();
  // The gate has the lowest stream event, and its buffer is the only finished one here, so the
  // held callback must be the gate's. Waiting until it is held ensures that the buffers below pile
  // up unserved.
  ASSERT_TRUE(Input(0)->CompleteNext());
  ASSERT_TRUE(engine.WaitUntilHeld());
  // Stream b finishes its buffers before a does. Serving by arrival would put b first, so the
  // expected order can only come from the order in which the streams were opened.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Input(2)->CompleteNext());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Input(1)->CompleteNext());
  engine.Release();
  ASSERT_TRUE(Eventually([&] { return engine.CallCount() == 6; }));

  const auto calls = engine.Calls();
  // One call for the gate, then all three of a, then both of b: a still has finished buffers after
  // its first call and keeps winning over b.
  const std::vector<std::pair<const PaStream*, uint32_t>> expected = {{&gate, 0}, {&a, 0}, {&a, 1},
                                                                      {&a, 2},    {&b, 0}, {&b, 1}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(calls[i].stream, expected[i].first) << "call " << i;
    EXPECT_EQ(calls[i].index, expected[i].second) << "call " << i;
    EXPECT_EQ(calls[i].message, kPaMsgInputData);
  }
  // Every input buffer goes back to the driver after its callback.
  EXPECT_TRUE(Eventually([&] { return Input(1)->QueuedCount() == 4; }));
}

TEST_F(PortAudioTest, StreamsBeyondTheWaitLimitAreNotServed) {
  RecordingEngine engine;
  ASSERT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
  // Two handles are the engine's own: 62 streams fit into one wait of 64.
  std::vector<std::unique_ptr<PaStreamIn>> streams;
  for (int i = 0; i < 63; ++i) {
    streams.push_back(std::make_unique<PaStreamIn>());
    ASSERT_EQ(streams.back()->Open(0, 16, 8000, 20, 2, &engine), kPaSuccess);
    ASSERT_EQ(streams.back()->Start(), kPaSuccess);
  }
  // The stream past the limit finishes first, so it has every chance to be served before the one
  // that fits.
  ASSERT_TRUE(Input(62)->CompleteNext());
  ASSERT_TRUE(Input(61)->CompleteNext());
  ASSERT_TRUE(Eventually([&] { return engine.CallCount() == 1; }));
  // A callback that must not come cannot be polled for; this pause gives a wrong one time to show
  // up before the count is read again.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(engine.CallCount(), 1u);
  // Index 61 is the 62nd stream, whose event takes the last place: 2 + 62 = 64.
  EXPECT_EQ(engine.Calls()[0].stream, streams[61].get());
  EXPECT_EQ(engine.StopEngine(), kPaSuccess);
}

TEST_F(PortAudioTest, InputCallbackGetsTheRecordedBytes) {
  RecordingEngine engine;
  ASSERT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
  PaStreamIn in;
  ASSERT_EQ(in.Open(0, 16, 8000, 20, 3, &engine), kPaSuccess);
  ASSERT_EQ(in.Start(), kPaSuccess);
  const std::vector<int16_t> samples(160, 1234);
  // The buffer holds 160 samples, or 320 bytes, but just 100 are recorded. The callback must see
  // the recorded length, not the capacity.
  ASSERT_TRUE(Input(0)->CompleteNext(samples.data(), 100));
  ASSERT_TRUE(Eventually([&] { return engine.CallCount() == 1; }));
  EXPECT_EQ(engine.Calls()[0].bytes, 100u);
}

TEST_F(PortAudioTest, CallbackMayCloseItsOwnStream) {
  // A preview player that closes its stream from the callback of its last buffer.
  class ClosingEngine : public PortAudio {
   public:
    // The engine thread calls this class's overrides and uses its streams, so it has to be stopped
    // here, before those members are destroyed; the base destructor runs too late for that.
    ~ClosingEngine() override { StopEngine(); }
    void OnInputData(PaBufferInfo*) override {
      // This runs on the engine thread, the very thread that takes buffers back, so a Close that
      // waited here for the remaining buffers would wait for itself.
      in.Close();
      // Counted after Close has returned, so a test that sees the count may check the handle
      // without racing the close.
      ++calls;
    }
    void OnOutputDone(PaBufferInfo*) override {
      out.Close();
      ++calls;
    }
    PaStreamIn in;
    PaStreamOut out;
    std::atomic<int> calls{0};
  } engine;
  ASSERT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
  ASSERT_EQ(engine.in.Open(0, 16, 44100, 20, 4, &engine), kPaSuccess);
  ASSERT_EQ(engine.out.Open(0, 16, 44100, 20, 4, &engine), kPaSuccess);
  ASSERT_EQ(engine.in.Start(), kPaSuccess);
  engine.out.Start();
  const std::vector<char> block(1764, 1);
  // 1764 bytes fill exactly one 20 ms buffer, which gives the driver something to finish on the
  // output side.
  ASSERT_EQ(engine.out.Write(block.data(), 1764, 0), kPaSuccess);
  ASSERT_TRUE(driver.LastStream(Direction::Output)->CompleteNext());
  ASSERT_TRUE(Eventually([&] { return engine.calls == 1; }));
  ASSERT_TRUE(Input(0)->CompleteNext(block.data(), block.size()));
  ASSERT_TRUE(Eventually([&] { return engine.calls == 2; }));
  EXPECT_EQ(engine.out.GetHandle(), nullptr);
  EXPECT_EQ(engine.in.GetHandle(), nullptr);
  EXPECT_EQ(engine.StopEngine(), kPaSuccess);
}

// A thread that is slow to come up (or to go) outlives the stop's time-out: a start must refuse
// instead of replacing a thread that still runs.
TEST_F(PortAudioTest, StartIsRefusedWhileAThreadThatTimedOutStillRuns) {
  class SlowEngine : public PortAudio {
   public:
    ~SlowEngine() override { StopEngine(); }
    void OnEngineThreadStart() override {
      // The old value is tested: the first thread sees 0 and goes on to wait for the release, the
      // second sees 1 and returns at once.
      if (starts++ > 0) return;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<int> starts{0};
    std::atomic<bool> release{false};
  } engine;
  // The first thread cannot leave until it is released, so any short time-out is sure to expire.
  engine.SetStopTimeoutMs(20);
  ASSERT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
  EXPECT_EQ(engine.StopEngine(), kPaTimeout);
  EXPECT_EQ(engine.StartEngine(kPaEventMode), kPaInvalidParam);
  EXPECT_TRUE(engine.IsRunning()) << "the old thread is still the engine's";
  engine.release = true;
  // The start below first stops the old thread, so the longer time-out has to be in place by then
  // to let the released thread finish.
  engine.SetStopTimeoutMs(5000);
  EXPECT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
  EXPECT_TRUE(Eventually([&] { return engine.starts == 2; })) << "a new thread runs";
}

TEST_F(PortAudioTest, StoppedStreamGetsItsBuffersBackWithoutCallbacks) {
  RecordingEngine engine;
  ASSERT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
  PaStreamIn in;
  ASSERT_EQ(in.Open(0, 16, 44100, 20, 4, &engine), kPaSuccess);
  ASSERT_EQ(in.Start(), kPaSuccess);
  ASSERT_EQ(in.Stop(), kPaSuccess);
  EXPECT_EQ(Input(0)->QueuedCount(), 0u) << "reset returned every buffer";
  in.Close();  // waits until the engine has marked them returned
  // Read after Close, when all four buffers have been taken back, so a callback made for any of
  // them would already be counted.
  EXPECT_EQ(engine.CallCount(), 0u);
  EXPECT_EQ(in.GetHandle(), nullptr);
}

TEST_F(PortAudioTest, ThreadModeDeliversBuffersInOrder) {
  RecordingEngine engine;
  ASSERT_EQ(engine.StartEngine(kPaThreadMode), kPaSuccess);
  PaStreamIn in;
  ASSERT_EQ(in.Open(0, 16, 44100, 20, 3, &engine), kPaSuccess);
  ASSERT_EQ(in.Start(), kPaSuccess);
  for (size_t i = 0; i < 5; ++i) {
    // The call is counted during the callback and the buffer is queued again after it, so the
    // count alone does not prove the return. A full ring of three does.
    ASSERT_TRUE(Eventually([&] { return Input(0)->QueuedCount() == 3; })) << "buffer " << i << " queued again";
    ASSERT_TRUE(Input(0)->CompleteNext());
    ASSERT_TRUE(Eventually([&] { return engine.CallCount() == i + 1; }));
  }
  const auto calls = engine.Calls();
  // Five buffers through a ring of three give the indexes 0, 1, 2, 0, 1.
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(calls[i].index, i % 3);
  EXPECT_EQ(engine.StopEngine(), kPaSuccess);
}

TEST_F(PortAudioTest, CloseIsBoundedWhenTheBuffersNeverComeBack) {
  RecordingEngine engine;
  ASSERT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
  PaStreamIn in;
  ASSERT_EQ(in.Open(0, 16, 44100, 20, 4, &engine), kPaSuccess);
  ASSERT_EQ(in.Start(), kPaSuccess);
  Input(0)->FailReset(wave::kWaveError);  // the driver keeps the buffers
  EXPECT_EQ(in.Stop(), kPaStopError);
  const auto start = std::chrono::steady_clock::now();
  in.Close();
  // The limit is far above any normal close; it separates a wait that gives up from one that lasts
  // forever.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(in.GetHandle(), nullptr);
  // The engine still serves other streams afterwards.
  PaStreamIn other;
  ASSERT_EQ(other.Open(1, 16, 44100, 20, 2, &engine), kPaSuccess);
  ASSERT_EQ(other.Start(), kPaSuccess);
  ASSERT_TRUE(driver.LastStream(Direction::Input)->CompleteNext());
  // Exactly one call: the new stream is served, and the buffers kept by the driver have caused
  // none.
  EXPECT_TRUE(Eventually([&] { return engine.CallCount() == 1; }));
}

// Ends the process through the engine's fault path; run in a death test.
class FaultyEngine : public PortAudio {
 public:
  // Built without the sanitizers so that the hardware raises the fault.
  __attribute__((noinline, no_sanitize("address", "undefined"))) void OnInputData(PaBufferInfo*) override {
    // Writing through a pointer to volatile keeps the compiler from dropping the store.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  // Goes to stderr because that is the output a death test matches against its pattern.
  void OnCallbackException(uint32_t message) override { std::fprintf(stderr, "callback exception %u\n", message); }
};

TEST_F(PortAudioTest, FaultInInputCallbackIsLoggedReportedAndEndsTheProcess) {
  // This style runs the test binary afresh for the child instead of continuing in a bare fork,
  // which would carry over just the calling thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string log = ::testing::TempDir() + "engine_fault.log";
  // Removes the log of an earlier run, whose text could otherwise satisfy the check at the end.
  std::remove(log.c_str());
  // The block runs in the child process. If the fault is not caught as expected, the child sleeps
  // through its five seconds and exits with 0, which fails the match on code 1. The 960 in the
  // pattern is kPaMsgInputData.
  EXPECT_EXIT(
      {
        LogInit(log, false, false, false, 0, false);
        LogSetLevel(kLogErrors);
        FaultyEngine engine;
        engine.StartEngine(kPaEventMode);
        PaStreamIn in;
        in.Open(0, 16, 44100, 20, 2, &engine);
        in.Start();
        driver.LastStream(Direction::Input)->CompleteNext();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "callback exception 960");
  // The parent reads the file after the child has ended, so the message must have reached the disk
  // before the process went down.
  std::ifstream file(log);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(
      text.str().find("Exception: Audio input exception. Unhandled exeption. Access violation writing location 0x0"),
      std::string::npos)
      << text.str();
}

}  // namespace
}  // namespace vocilex

// Stopping or closing one stream while the engine thread serves the others: the sound server
// answers a reset only after round trips, and the voice's streams must flow meanwhile.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "audio/engine/engine_test_support.h"
#include "audio/engine/pa_stream_in.h"

namespace vocilex {
namespace {

using testing::Eventually;
using testing::RecordingEngine;
using wave::Direction;

class StreamStopTest : public testing::MemoryDriverTest {
 protected:
  StreamStopTest() {
    driver.AddDevice(Direction::Input, "Vocilex Output");
    driver.AddDevice(Direction::Input, "Microphone");
  }

  // The chat stream's reset finishes one of its buffers (its event fires), then waits for the
  // server's answer until the test lets it go.
  void HoldResets(wave::MemoryWaveStream* chat) {
    chat->OnReset([this, chat] {
      chat->CompleteNext();
      std::unique_lock lock(mutex_);
      resetting_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return answered_; });
    });
  }
  bool WaitUntilResetting() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return resetting_; });
  }
  void Answer() {
    std::lock_guard lock(mutex_);
    answered_ = true;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool resetting_ = false;
  bool answered_ = false;
};

TEST_F(StreamStopTest, OtherStreamsAreServedWhileAStreamIsStoppedOrClosed) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "stop");
    resetting_ = answered_ = false;
    RecordingEngine engine;
    ASSERT_EQ(engine.StartEngine(kPaEventMode), kPaSuccess);
    // The chat stream is served first when both are ready.
    PaStreamIn chat, voice;
    ASSERT_EQ(chat.Open(0, 16, 8000, 20, 4, &engine), kPaSuccess);
    ASSERT_EQ(voice.Open(1, 16, 8000, 20, 4, &engine), kPaSuccess);
    ASSERT_EQ(chat.Start(), kPaSuccess);
    ASSERT_EQ(voice.Start(), kPaSuccess);
    wave::MemoryWaveStream* chatDevice = driver.Streams(Direction::Input).end()[-2];
    wave::MemoryWaveStream* voiceDevice = driver.LastStream(Direction::Input);
    HoldResets(chatDevice);

    std::thread controller([&] {
      if (close) {
        chat.Close();
      } else {
        chat.Stop();
      }
    });
    const bool resetting = WaitUntilResetting();
    const bool served = resetting && voiceDevice->CompleteNext() && Eventually([&] {
      for (const auto& call : engine.Calls()) {
        if (call.stream == &voice) return true;
      }
      return false;
    });
    Answer();
    controller.join();
    ASSERT_TRUE(resetting);
    EXPECT_TRUE(served) << "the voice waited for the chat stream's reset";
    voice.Stop();
    voice.Close();
    engine.StopEngine();
  }
}

}  // namespace
}  // namespace vocilex

// Starting, stopping or closing one stream while the engine thread serves the others: the sound
// server answers a start or a reset only after round trips, and the voice's streams must flow
// meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <thread>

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
    driver.AddDevice(Direction::Input, "Vocilex Output", "chat");
    driver.AddDevice(Direction::Input, "Microphone", "mic");
  }
  ~StreamStopTest() override { driver.Release(); }
};

TEST_F(StreamStopTest, OtherStreamsAreServedWhileAStreamIsStartedStoppedOrClosed) {
  enum class Action { Start, Stop, Close };
  const struct {
    const char* what;
    Action action;
    wave::HeldCall held;
  } cases[] = {
      // Starting holds the stream's lock while the server starts it, and the server may hand
      // back a recorded buffer before it answers: the engine thread finds the stream busy.
      {"start", Action::Start, wave::HeldCall::Start},
      // The reset hands the buffers back (the stream's event fires), then waits for the answer.
      {"stop", Action::Stop, wave::HeldCall::Reset},
      {"close", Action::Close, wave::HeldCall::Reset},
  };
  for (const uint32_t mode : {kPaEventMode, kPaThreadMode}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (mode == kPaEventMode ? ", events" : ", messages"));
      RecordingEngine engine;
      ASSERT_EQ(engine.StartEngine(mode), kPaSuccess);
      // The chat stream is served first when both are ready.
      PaStreamIn chat, voice;
      ASSERT_EQ(chat.Open(0, 16, 8000, 20, 4, &engine), kPaSuccess);
      ASSERT_EQ(voice.Open(1, 16, 8000, 20, 4, &engine), kPaSuccess);
      if (c.action != Action::Start) {
        ASSERT_EQ(chat.Start(), kPaSuccess);
      }
      ASSERT_EQ(voice.Start(), kPaSuccess);
      driver.Hold(c.held, Direction::Input, "chat");

      std::thread controller([&] {
        switch (c.action) {
          case Action::Start: chat.Start(); break;
          case Action::Stop: chat.Stop(); break;
          case Action::Close: chat.Close(); break;
        }
      });
      const bool held = driver.WaitUntilHeld();
      driver.CompleteNextOn(Direction::Input, "chat");
      const bool served = held && driver.CompleteNextOn(Direction::Input, "mic") == 1 && Eventually([&] {
                            for (const auto& call : engine.Calls()) {
                              if (call.stream == &voice) return true;
                            }
                            return false;
                          });
      driver.Release();
      controller.join();
      ASSERT_TRUE(held);
      EXPECT_TRUE(served) << "the voice waited for the chat stream";
      chat.Close();
      voice.Close();
      engine.StopEngine();
    }
  }
}

}  // namespace
}  // namespace vocilex

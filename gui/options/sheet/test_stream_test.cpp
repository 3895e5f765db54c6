// The preview stream on the private sound server: a sound file is heard on "Test Speaker"
// (recorded from its monitor) and the page hears once that it ended.
#include "gui/options/sheet/test_stream.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>

#include "audio/base/my_error.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/codec/test_support.h"
#include "audio/config/ini_config.h"
#include "audio/engine/probe/monitor_recorder.h"
#include "audio/engine/probe/signal_analysis.h"

namespace vocilex {
namespace {

class EndCounter : public TestStreamListener {
 public:
  void OnTestStreamEnded() override { ++ends; }
  int ends = 0;
};

// Turns the GUI thread's event loop until the condition holds or the time is up.
bool TurnEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

IniConfig SpeakerConfig() {
  IniConfig config;
  config.monitor = "Test Speaker";
  config.input = "Test Microphone";
  return config;
}

std::string ToneFile(const testing::TempFolder& folder, const char* name, size_t frames) {
  const codec_test::PcmLayout mono;
  const std::string path = folder.File(name);
  codec_test::WriteFile(path, codec_test::WavImage(mono, codec_test::SinePcm(mono, frames, 1000.0, 0.5)));
  return path;
}

TEST(TestStream, PlaysTheSoundOnThePlaybackDeviceAndTellsThePageOnceAtTheEnd) {
  testing::TempFolder folder;
  const std::string tone = ToneFile(folder, "tone.wav", TestStream::kRate / 2);  // 0.5 s
  EndCounter page;
  TestStream stream(&page);
  stream.InitTestStream(SpeakerConfig());
  ASSERT_TRUE(stream.IsOpen());
  EXPECT_EQ(stream.LoadSound(tone), AC_OK);

  probe::MonitorRecorder speaker;
  ASSERT_TRUE(speaker.Start("test_speaker.monitor", TestStream::kRate, TestStream::kRate * 4));
  stream.TestStart();
  EXPECT_TRUE(stream.IsPlaying());
  ASSERT_TRUE(TurnEventsUntil([&] { return page.ends > 0; }));
  TurnEventsUntil([] { return false; }, 300);  // a second notice would arrive meanwhile
  speaker.Stop();
  EXPECT_EQ(page.ends, 1);
  EXPECT_FALSE(stream.IsPlaying());

  // The tone at half scale: RMS 0.5 / sqrt(2) of full scale while it plays.
  const auto& heard = speaker.Samples();
  const size_t count = speaker.Count();
  const size_t start = probe::FirstAbove(heard.data(), 0, count, 8000);
  ASSERT_LT(start, count);
  const size_t window = TestStream::kRate / 5;
  ASSERT_LE(start + window, count);
  EXPECT_NEAR(probe::Rms(heard.data(), start, start + window), 32767 * 0.5 / std::sqrt(2.0), 32767 * 0.05);
  EXPECT_NEAR(probe::ZeroCrossingFrequency(heard.data(), start, start + window, TestStream::kRate), 1000.0, 20.0);
}

TEST(TestStream, ShortSoundsEndThePreview) {
  testing::TempFolder folder;
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"shorter than one buffer", ToneFile(folder, "short.wav", 100)},
      {"exactly one buffer", ToneFile(folder, "one.wav", TestStream::kRate / 50)},
      {"exactly two buffers", ToneFile(folder, "two.wav", TestStream::kRate / 25)},
  };
  EndCounter page;
  TestStream stream(&page);
  stream.InitTestStream(SpeakerConfig());
  for (const auto& sound : cases) {
    SCOPED_TRACE(sound.name);
    page.ends = 0;
    ASSERT_EQ(stream.LoadSound(sound.path), AC_OK);
    stream.TestStart();
    EXPECT_TRUE(TurnEventsUntil([&] { return page.ends > 0; }));
    TurnEventsUntil([] { return false; }, 200);
    EXPECT_EQ(page.ends, 1);
    EXPECT_FALSE(stream.IsPlaying());
  }
}

TEST(TestStream, StopEndsAPreviewAtOnceAndALateEndChangesNothing) {
  testing::TempFolder folder;
  const std::string tone = ToneFile(folder, "long.wav", TestStream::kRate * 3);
  EndCounter page;
  TestStream stream(&page);
  stream.InitTestStream(SpeakerConfig());
  ASSERT_EQ(stream.LoadSound(tone), AC_OK);
  stream.TestStart();
  stream.Stop();
  EXPECT_EQ(page.ends, 1);
  EXPECT_FALSE(stream.IsPlaying());
  TurnEventsUntil([] { return false; }, 300);
  EXPECT_EQ(page.ends, 1);
  // Nothing to play (nothing loaded, or a sound without samples): starting ends at once.
  stream.TestStart();
  EXPECT_TRUE(TurnEventsUntil([&] { return page.ends == 2; }));
}

TEST(TestStream, DeviceErrorsAreReportedAndLeaveTheObjectUsable) {
  const struct {
    const char* monitor;
    const char* input;
    const char* text;
  } cases[] = {
      {"No Such Speaker", "Test Microphone", "Playback sound device name error."},
      {"Test Speaker", "No Such Microphone", "Recording sound device name error."},
      {"", "Test Microphone", "Error opening test stream : "},
  };
  TestStream stream;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    IniConfig config;
    config.monitor = c.monitor;
    config.input = c.input;
    try {
      stream.InitTestStream(config);
      ADD_FAILURE() << "no error";
    } catch (const MyError& error) {
      EXPECT_EQ(error.Text().rfind(c.text, 0), 0u) << error.Text();
    }
  }
  EXPECT_NO_THROW(stream.InitTestStream(SpeakerConfig()));
  EXPECT_TRUE(stream.IsOpen());
}

TEST(TestStream, PlaybackRingIsHalfAsLargeAgainAndNeverWraps) {
  const struct {
    uint16_t configured;
    uint32_t playback;
  } cases[] = {{10, 15}, {1, 1}, {170, 255}, {171, 255}, {1000, 255}};
  for (const auto& c : cases) EXPECT_EQ(TestStream::PlaybackBufferCount(c.configured), c.playback) << c.configured;
}

}  // namespace
}  // namespace vocilex

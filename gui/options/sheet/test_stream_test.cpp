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

// Counts the end notices instead of just flagging them, so that a test can tell one notice from
// two. Tests that play several sounds on one stream set the count back to 0 before each, or check
// the running total.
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
  // The condition is asked once more, so a change made by the last round of events counts even
  // when the time is up. With a condition that is always false the function is a plain wait of
  // timeoutMs during which events are still handled.
  return done();
}

// Both names are needed although these tests only play: InitTestStream checks the recording device
// as well, as the device error test shows.
IniConfig SpeakerConfig() {
  IniConfig config;
  config.monitor = "Test Speaker";
  config.input = "Test Microphone";
  return config;
}

// The length is given in sample frames, not in time, so that a test can hit a buffer's size
// exactly.
std::string ToneFile(const testing::TempFolder& folder, const char* name, size_t frames) {
  const codec_test::PcmLayout mono;
  const std::string path = folder.File(name);
  codec_test::WriteFile(path, codec_test::WavImage(mono, codec_test::SinePcm(mono, frames, 1000.0, 0.5)));
  return path;
}

TEST(TestStream, PlaysTheSoundOnThePlaybackDeviceAtItsVolumeAndTellsThePageOnceAtTheEnd) {
  testing::TempFolder folder;
  const std::string tone = ToneFile(folder, "tone.wav", TestStream::kRate / 2);  // 0.5 s at half scale
  // Declared before the stream, which is given its address: locals are destroyed in reverse order,
  // so the listener outlives the stream.
  EndCounter page;
  TestStream stream(&page);
  stream.InitTestStream(SpeakerConfig());
  ASSERT_TRUE(stream.IsOpen());
  // One stream plays both rounds, so the second also shows that it can be loaded and started again
  // after an end. The expected peaks are 32767 * 0.5 = 16383.5 at volume 100 and 6553.4 at volume
  // 40.
  for (const uint16_t volume : {100, 40}) {
    SCOPED_TRACE(volume);
    page.ends = 0;
    ASSERT_EQ(stream.LoadSound(tone), AC_OK);
    stream.SetVolume(volume);
    probe::MonitorRecorder speaker;
    // Recording begins before playback so that the start of the tone is not lost. The silence this
    // puts in front is skipped below by FirstAbove.
    ASSERT_TRUE(speaker.Start("test_speaker.monitor", TestStream::kRate, TestStream::kRate * 4));
    stream.TestStart();
    EXPECT_TRUE(stream.IsPlaying());
    ASSERT_TRUE(TurnEventsUntil([&] { return page.ends > 0; }));
    TurnEventsUntil([] { return false; }, 300);  // a second notice would arrive meanwhile
    speaker.Stop();
    EXPECT_EQ(page.ends, 1);
    EXPECT_FALSE(stream.IsPlaying());

    // While it plays, the tone's RMS is its amplitude / sqrt(2).
    const double amplitude = 32767 * 0.5 * volume / 100.0;
    const auto& heard = speaker.Samples();
    const size_t count = speaker.Count();
    // Half the expected peak separates the tone from silence: the threshold is 8191 at volume 100
    // and 3276 at volume 40.
    const size_t start = probe::FirstAbove(heard.data(), 0, count, static_cast<int>(amplitude / 2));
    ASSERT_LT(start, count);
    // A fifth of a second fits well inside the half second of tone and holds 200 periods of 1000
    // Hz, so a cut period at either edge hardly moves the results.
    const size_t window = TestStream::kRate / 5;
    ASSERT_LE(start + window, count);
    // At volume 100 this expects about 11585 within 819, at volume 40 about 4634 within 328, so
    // the two volumes cannot be taken for each other.
    EXPECT_NEAR(probe::Rms(heard.data(), start, start + window), amplitude / std::sqrt(2.0), amplitude * 0.05);
    EXPECT_NEAR(probe::ZeroCrossingFrequency(heard.data(), start, start + window, TestStream::kRate), 1000.0, 20.0);
  }
}

TEST(TestStream, ShortSoundsEndThePreview) {
  testing::TempFolder folder;
  // The lengths sit on the edges of a 20 ms buffer, which is kRate / 50 frames: a sound that runs
  // out inside the first buffer, and sounds that end exactly with a buffer and leave no partly
  // filled one to mark the end.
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
  // Three seconds of tone cannot play out during the 300 ms wait below, so a second notice there
  // could come only from the stopped run.
  const std::string tone = ToneFile(folder, "long.wav", TestStream::kRate * 3);
  EndCounter page;
  TestStream stream(&page);
  stream.InitTestStream(SpeakerConfig());
  ASSERT_EQ(stream.LoadSound(tone), AC_OK);
  stream.TestStart();
  stream.Stop();
  // No events were turned since Stop(), so the page is told from within that call.
  EXPECT_EQ(page.ends, 1);
  EXPECT_FALSE(stream.IsPlaying());
  TurnEventsUntil([] { return false; }, 300);
  EXPECT_EQ(page.ends, 1);
  // Nothing to play (nothing loaded, or a sound without samples): starting ends at once.
  stream.TestStart();
  // The count is not reset in this test: 1 came from Stop(), 2 comes from this start and 3 from
  // the sound without samples below.
  EXPECT_TRUE(TurnEventsUntil([&] { return page.ends == 2; }));
  // A sound file whose data holds not one whole sample.
  const codec_test::PcmLayout mono;
  const std::string empty = folder.File("empty.wav");
  codec_test::WriteFile(
      empty, codec_test::RiffBuilder().Chunk("fmt ", codec_test::FormatChunk(mono)).Chunk("data", {1}).Build());
  // Too little data under a well-formed header is no load error; it shows only as an immediate end
  // after the start.
  ASSERT_EQ(stream.LoadSound(empty), AC_OK);
  stream.TestStart();
  EXPECT_TRUE(stream.IsPlaying());  // the page shows "Stop" first, then hears of the end
  EXPECT_TRUE(TurnEventsUntil([&] { return page.ends == 3; }));
  EXPECT_FALSE(stream.IsPlaying());
}

TEST(TestStream, DeviceErrorsAreReportedAndLeaveTheObjectUsable) {
  // Each case spoils one device name. An empty monitor name is not reported as a wrong name but as
  // a failure to open the stream.
  const struct {
    const char* monitor;
    const char* input;
    const char* text;
  } cases[] = {
      {"No Such Speaker", "Test Microphone", "Playback sound device name error."},
      {"Test Speaker", "No Such Microphone", "Recording sound device name error."},
      {"", "Test Microphone", "Error opening test stream : "},
  };
  // One object goes through all the failures, so the good InitTestStream at the end proves that
  // they left nothing behind that blocks it.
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
      // A reverse search from position 0 can match only at the start, so this compares the
      // beginning of the text and leaves the rest unchecked.
      EXPECT_EQ(error.Text().rfind(c.text, 0), 0u) << error.Text();
    }
  }
  EXPECT_NO_THROW(stream.InitTestStream(SpeakerConfig()));
  EXPECT_TRUE(stream.IsOpen());
}

// The count is configured * 3 / 2, rounded down and held at 255: 10 gives 15, 1 gives 1, and 170
// gives exactly 255. For 171 the result would be 256, which a single byte would turn into 0.
TEST(TestStream, PlaybackRingIsHalfAsLargeAgainAndNeverWraps) {
  const struct {
    uint16_t configured;
    uint32_t playback;
  } cases[] = {{10, 15}, {1, 1}, {170, 255}, {171, 255}, {1000, 255}};
  for (const auto& c : cases) EXPECT_EQ(TestStream::PlaybackBufferCount(c.configured), c.playback) << c.configured;
}

}  // namespace
}  // namespace vocilex

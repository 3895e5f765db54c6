// Runs against the private sound server of scripts/with-test-servers.sh.
#include "platform/pulse/pulse_wave_driver.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/pulse/pulse_devices.h"

namespace vocilex::pulse {
namespace {

using wave::Direction;
using wave::WaveHeader;

// Looks a device up by the name the user sees, not the server's name. Each call also renews the
// driver's numbering for that direction, so the result fits a following Open. A failed listing
// gives -1 as well and leaves defaultIndex alone.
int FindDevice(Direction direction, const std::string& name, int* defaultIndex = nullptr) {
  std::vector<wave::WaveDeviceInfo> devices;
  int def = -1;
  if (PulseWaveDriver::Instance().ListDevices(direction, devices, def) != wave::kWaveOk) return -1;
  if (defaultIndex) *defaultIndex = def;
  for (size_t i = 0; i < devices.size(); ++i) {
    if (devices[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Waits (bounded) until the event is set, then resets it.
bool WaitEvent(wave::WaveEvent& event, int ms = 3000) {
  // The result is the position of the event that was set, so with one event 0 is success and
  // anything else a timeout.
  wave::WaveEvent* events[] = {&event};
  const bool set = wave::WaitForAnyEvent(events, 1, ms) == 0;
  event.Reset();
  return set;
}

// Each header points into its own row of memory, so the rows must not be resized or replaced while
// a stream may hold the headers.
struct Buffers {
  explicit Buffers(size_t count, uint32_t bytes) : memory(count, std::vector<char>(bytes)), headers(count) {
    for (size_t i = 0; i < count; ++i) {
      headers[i].data = memory[i].data();
      headers[i].bufferLength = bytes;
    }
  }
  std::vector<std::vector<char>> memory;
  std::vector<WaveHeader> headers;
};

// A playback on a null sink of its own (tests beside it play and record on the shared test
// devices), with its first buffer played.
struct OwnSinkPlayback {
  // 1764 bytes are 882 mono 16-bit samples, 20 ms at 44100 Hz.
  explicit OwnSinkPlayback(size_t count) : buffers(count, 1764) {}
  // The tests unpack these members by position with structured bindings, so their order matters
  // there.
  uint32_t module = PA_INVALID_INDEX;
  wave::WaveEvent event;
  std::unique_ptr<wave::WaveStream> stream;
  Buffers buffers;
};

// A failed ASSERT only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
// stop the test as well.
void StartOwnSinkPlayback(OwnSinkPlayback& playback, const std::string& sinkName, const std::string& description) {
  playback.module = LoadPulseModule(
      "module-null-sink", "sink_name=" + sinkName + " sink_properties=\"device.description='" + description + "'\"");
  ASSERT_NE(playback.module, PA_INVALID_INDEX);
  // Listing after the module is loaded puts the new sink into the driver's numbering, which Open
  // depends on.
  const int sink = FindDevice(Direction::Output, description);
  ASSERT_GE(sink, 0);
  ASSERT_EQ(PulseWaveDriver::Instance().Open(Direction::Output, sink, {44100, 1, 16, 1764}, {&playback.event, nullptr},
                                             playback.stream),
            wave::kWaveOk);
  for (auto& h : playback.buffers.headers) ASSERT_EQ(playback.stream->Prepare(&h), wave::kWaveOk);
  // Opening sets the event once as its notice. Without this reset the wait below would end before
  // anything had played.
  playback.event.Reset();
  // One buffer is exactly one block, which is the prebuffer the stream asks for, so it is enough
  // to start playback. The other buffers stay prepared for the test.
  ASSERT_EQ(playback.stream->Write(&playback.buffers.headers[0]), wave::kWaveOk);
  ASSERT_TRUE(WaitEvent(playback.event));
}

// The defaults are chosen here rather than taken from the test servers' start: tests before
// this one change them, and PipeWire's session manager takes a moment to report a new one.
TEST(PulseWaveDriver, ListsDevicesWithoutMonitorsAndKnowsTheDefaults) {
  ASSERT_TRUE(SetPulseDefaultSource("test_microphone"));
  ASSERT_TRUE(SetPulseDefaultSink("test_speaker"));
  int defaultInput = -1, defaultOutput = -1, microphone = -1, speaker = -1;
  // Polls for up to about 5 s, 100 rounds of 50 ms. When the defaults never settle, the loop just
  // ends and the assertions below tell which one is wrong.
  for (int i = 0; i < 100; ++i) {
    microphone = FindDevice(Direction::Input, "Test Microphone", &defaultInput);
    speaker = FindDevice(Direction::Output, "Test Speaker", &defaultOutput);
    if (microphone >= 0 && defaultInput == microphone && speaker >= 0 && defaultOutput == speaker) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GE(microphone, 0);
  ASSERT_GE(speaker, 0);
  EXPECT_EQ(defaultInput, microphone);
  EXPECT_EQ(defaultOutput, speaker);
  // The speaker's monitor is a source on the server, so its absence here is the driver's
  // filtering.
  EXPECT_EQ(FindDevice(Direction::Input, "Monitor of Test Speaker"), -1);
}

TEST(PulseWaveDriver, RecordsIntoQueuedBuffersInOrderAndResetReturnsTheRest) {
  const int microphone = FindDevice(Direction::Input, "Test Microphone");
  ASSERT_GE(microphone, 0);
  wave::WaveEvent event;
  std::unique_ptr<wave::WaveStream> stream;
  const wave::WaveFormat format{44100, 1, 16, 1764};
  ASSERT_EQ(PulseWaveDriver::Instance().Open(Direction::Input, microphone, format, {&event, nullptr}, stream),
            wave::kWaveOk);
  Buffers buffers(4, 1764);
  // A recording stream opens paused, so all four buffers can be queued before any sound arrives.
  for (auto& h : buffers.headers) {
    ASSERT_EQ(stream->Prepare(&h), wave::kWaveOk);
    ASSERT_EQ(stream->AddBuffer(&h), wave::kWaveOk);
  }
  // A header already in the queue is refused, which keeps one buffer from being filled and
  // completed twice.
  EXPECT_EQ(stream->AddBuffer(&buffers.headers[0]), wave::kWaveStillPlaying) << "queued twice";
  event.Reset();
  ASSERT_EQ(stream->Start(), wave::kWaveOk);
  ASSERT_TRUE(WaitEvent(event));
  ASSERT_TRUE(buffers.headers[0].IsDone()) << "buffers come back in queue order";
  EXPECT_EQ(buffers.headers[0].bytesRecorded.load(), 1764u);

  // Only the first 20 ms of 80 ms of buffers have been waited for, so the queue still holds some
  // and Close must refuse and leave the stream usable.
  EXPECT_EQ(stream->Close(), wave::kWaveStillPlaying);
  // Reset pauses and flushes the stream and hands back each queued buffer, filled or not. Only
  // then can the headers be unprepared and the stream closed.
  ASSERT_EQ(stream->Reset(), wave::kWaveOk);
  for (auto& h : buffers.headers) {
    EXPECT_TRUE(h.IsDone());
    EXPECT_FALSE(h.IsInQueue());
    EXPECT_EQ(stream->Unprepare(&h), wave::kWaveOk);
  }
  EXPECT_EQ(stream->Close(), wave::kWaveOk);
  // The header is unprepared by now, yet the answer is about the handle: the closed check comes
  // before the header is looked at.
  EXPECT_EQ(stream->AddBuffer(&buffers.headers[0]), wave::kWaveInvalidHandle);
}

TEST(PulseWaveDriver, PlaysQueuedBuffersAndReportsAVanishedDevice) {
  OwnSinkPlayback playback(3);
  ASSERT_NO_FATAL_FAILURE(StartOwnSinkPlayback(playback, "vanishing_sink", "Vanishing Sink"));
  auto& [module, event, stream, buffers] = playback;
  EXPECT_TRUE(buffers.headers[0].IsDone());

  // Unloading the module removes the sink. The stream was opened so that it cannot be moved to
  // another device, so it fails instead.
  ASSERT_TRUE(UnloadPulseModule(module));
  wave::WaveResult result = wave::kWaveOk;
  for (int i = 0; i < 1000 && result == wave::kWaveOk; ++i) {  // up to 10 s: the server may be busy
    // Alternates between headers 1 and 2, as 0 has already played. A header still in the queue is
    // waited for; when the stream fails, its written buffers are handed back, so a later Write
    // gets through and reports the loss.
    WaveHeader& h = buffers.headers[1 + i % 2];
    if (h.IsInQueue()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    result = stream->Write(&h);
  }
  EXPECT_EQ(result, wave::kWaveNoDriver);
  EXPECT_EQ(stream->Reset(), wave::kWaveOk) << "a dead stream still hands its buffers back";
  for (auto& h : buffers.headers) EXPECT_FALSE(h.IsInQueue());
  EXPECT_EQ(stream->Close(), wave::kWaveOk);
}

// Whether the server holds our playback stream paused, as pactl reports it.
bool PlaybackCorked() {
  std::string text;
  if (FILE* pactl = popen("pactl list sink-inputs 2>/dev/null", "r")) {
    char chunk[512];
    while (fgets(chunk, sizeof chunk, pactl)) text += chunk;
    pclose(pactl);
  }
  // This is the name the driver gives its playback streams. pactl prints the Corked line before
  // the name within an entry, so searching backwards from the name finds the state of the same
  // stream.
  const size_t ours = text.find("\"Vocilex playback\"");
  const size_t corked = text.rfind("Corked: ", ours);
  // Eleven characters are the length of "Corked: yes". A stream that is not listed, or a pactl
  // that cannot run, also gives false.
  return ours != std::string::npos && corked != std::string::npos && text.compare(corked, 11, "Corked: yes") == 0;
}

// Polls every 20 ms, 250 times at the default, and looks once more after the last sleep. Only the
// sleeps are counted, so the time pactl takes comes on top.
bool Eventually(bool wanted, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (PlaybackCorked() == wanted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return PlaybackCorked() == wanted;
}

// A stopped playback left running with nothing to play would keep its device running.
TEST(PulseWaveDriver, AResetPlaybackIsPausedUntilItIsWrittenAgain) {
  OwnSinkPlayback playback(2);
  ASSERT_NO_FATAL_FAILURE(StartOwnSinkPlayback(playback, "paused_sink", "Paused Sink"));
  auto& [module, event, stream, buffers] = playback;
  // The first buffer has played and the second is not written yet, so the stream is idle and only
  // the pause can change its state.
  ASSERT_EQ(stream->Reset(), wave::kWaveOk);
  EXPECT_TRUE(Eventually(true));
  // Reset notifies the owner too; clearing that notice lets the wait below answer for the new
  // buffer alone.
  event.Reset();
  // Writing wakes the server thread, which resumes the stream before it passes on the data.
  ASSERT_EQ(stream->Write(&buffers.headers[1]), wave::kWaveOk);
  EXPECT_TRUE(Eventually(false));
  ASSERT_TRUE(WaitEvent(event)) << "written after the reset, the buffer plays";
  EXPECT_TRUE(buffers.headers[1].IsDone());
  // Close refuses while buffers are queued or playing, so the stream is emptied first.
  stream->Reset();
  EXPECT_EQ(stream->Close(), wave::kWaveOk);
  EXPECT_TRUE(UnloadPulseModule(module));
}

TEST(PulseWaveDriver, RejectsUnknownDeviceNumbersAndFormats) {
  std::unique_ptr<wave::WaveStream> stream;
  wave::WaveEvent event;
  // Called only to fill the output numbering; its result does not matter. The number 999 is then
  // checked against a real list.
  FindDevice(Direction::Output, "");
  EXPECT_EQ(PulseWaveDriver::Instance().Open(Direction::Output, 999, {44100, 1, 16, 0}, {&event, nullptr}, stream),
            wave::kWaveBadDeviceId);
  // Device 0 is valid here, so the refusal is for the 12-bit samples, which have no matching
  // server format. The check comes before any connection is made.
  EXPECT_EQ(PulseWaveDriver::Instance().Open(Direction::Output, 0, {44100, 1, 12, 0}, {&event, nullptr}, stream),
            wave::kWaveInvalidParam);
  EXPECT_FALSE(stream);
}

TEST(PulseWaveDriver, MixerVolumeOfARecordingDeviceRoundTrips) {
  auto& driver = PulseWaveDriver::Instance();
  std::string mixer;
  ASSERT_EQ(driver.MixerOf(Direction::Input, "test_microphone", mixer), wave::kWaveOk);
  // Both ends and the middle. 32768 is stored as 32769 and reads back as 32768; the tolerance of 1
  // leaves room for rounding.
  for (uint32_t volume : {0u, 32768u, 65535u}) {
    ASSERT_EQ(driver.SetMixerVolume(mixer, volume), wave::kWaveOk);
    wave::MixerState state;
    ASSERT_EQ(driver.GetMixerState(mixer, state), wave::kWaveOk);
    EXPECT_TRUE(state.hasVolume);
    EXPECT_NEAR(state.volume, volume, 1u);
    EXPECT_EQ(state.lineName, "Test Microphone");
  }
  // One past the top is an error and is not capped.
  EXPECT_EQ(driver.SetMixerVolume(mixer, 65536u), wave::kWaveInvalidParam);
  wave::MixerState state;
  EXPECT_EQ(driver.GetMixerState("no_such_source", state), wave::kWaveBadDeviceId);
}

TEST(PulseWaveDriver, MixerOfAPlaybackDeviceIsItsOutputVolume) {
  auto& driver = PulseWaveDriver::Instance();
  std::string mixer;
  // The id comes back as "sink:test_speaker", which sends the calls below to the sink.
  ASSERT_EQ(driver.MixerOf(Direction::Output, "test_speaker", mixer), wave::kWaveOk);
  ASSERT_EQ(driver.SetMixerVolume(mixer, 20000), wave::kWaveOk);
  std::vector<PulseDevice> sinks;
  ASSERT_TRUE(ListPulseSinks(sinks));
  const PulseDevice* speaker = FindPulseDevice(sinks, "test_speaker");
  ASSERT_NE(speaker, nullptr);
  // Read from the sink itself rather than through the driver, to show that the volume reached the
  // playback device.
  EXPECT_NEAR(PulseVolumeToMixer(pa_cvolume_avg(&speaker->volume)), 20000u, 1u);
  wave::MixerState state;
  ASSERT_EQ(driver.GetMixerState(mixer, state), wave::kWaveOk);
  EXPECT_EQ(state.lineName, "Test Speaker");
  EXPECT_TRUE(state.sources.empty());
  EXPECT_NEAR(state.volume, 20000u, 1u);
  // Even index 0 is refused, as a sink's mixer has no sources to choose from.
  EXPECT_EQ(driver.SelectMixerSource(mixer, 0), wave::kWaveInvalidParam);
  // Puts the shared test speaker back to full volume for the tests that follow.
  EXPECT_EQ(driver.SetMixerVolume(mixer, 65535u), wave::kWaveOk);
  // For playback devices MixerOf checks the name itself, unlike for recording devices.
  EXPECT_EQ(driver.MixerOf(Direction::Output, "no_such_sink", mixer), wave::kWaveBadDeviceId);
}

TEST(PulseWaveDriver, MixerWatchersAreToldOfChangesAndCannotHangTheServerThread) {
  auto& driver = PulseWaveDriver::Instance();
  // Atomic because the callback runs on the sound server's thread while this one polls.
  std::atomic<int> notices{0};
  // Stays -1 until the callback has run, then holds 0 when the inner call failed and 1 when it
  // succeeded.
  std::atomic<int> answeredInside{-1};
  const uint64_t token = driver.WatchMixer("test_microphone", [&] {
    ++notices;
    wave::MixerState state;  // calling back in fails at once instead of waiting forever
    answeredInside = driver.GetMixerState("test_microphone", state) == wave::kWaveOk;
  });
  ASSERT_NE(token, 0u);
  // 30000 is none of the values the round-trip test sets, so the server has a real change to
  // report.
  ASSERT_EQ(driver.SetMixerVolume("test_microphone", 30000), wave::kWaveOk);
  // Up to 10 s: a busy sound server sends its change notices late.
  for (int i = 0; i < 1000 && notices == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The callback refers to this test's locals, so the watch has to end before they do.
  driver.UnwatchMixer(token);
  EXPECT_GT(notices.load(), 0);
  EXPECT_EQ(answeredInside.load(), 0);
}

TEST(PulseWaveDriver, VolumeMappingCoversTheWholeRange) {
  EXPECT_EQ(PulseVolumeToMixer(0), 0u);
  EXPECT_EQ(PulseVolumeToMixer(PA_VOLUME_NORM), 65535u);
  // Twice the normal volume works out at 131070 before the cap.
  EXPECT_EQ(PulseVolumeToMixer(PA_VOLUME_NORM * 2), 65535u) << "amplified volumes are capped";
  EXPECT_EQ(MixerVolumeToPulse(65535), PA_VOLUME_NORM);
  // 4369 is a fifteenth of 65535, so the 16 steps include both ends. In the upper half the
  // server's value is one higher, as in 34952 to 34953 and back.
  for (uint32_t v = 0; v <= 65535; v += 4369) EXPECT_EQ(PulseVolumeToMixer(MixerVolumeToPulse(v)), v);
}

TEST(PulseConnection, ThreadsConnectingAtOnceShareOneConnection) {
  // A fresh process: the first calls of several threads meet while the connection is made.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In the threadsafe style the test program is started anew for the child, so no earlier test has
  // made the connection there. The exit code carries the result back to the parent.
  EXPECT_EXIT(
      {
        std::atomic<int> listed{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
          threads.emplace_back([&] {
            std::vector<PulseDevice> sinks;
            // An empty list does not count: each of the eight threads must see the server's sinks
            // for the child to exit with 0.
            if (ListPulseSinks(sinks) && !sinks.empty()) ++listed;
          });
        }
        for (auto& t : threads) t.join();
        std::exit(listed == 8 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vocilex::pulse

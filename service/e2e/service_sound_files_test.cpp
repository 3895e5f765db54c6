// Sound files as users bring them: named after another type, left unfinished by a recorder, not
// sound at all, or large. Each is read for what it is, costs its size once and loads without
// silencing what already plays.

#include <pulse/simple.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "service/dbus/bus_names.h"
#include "service/e2e/service_fixture.h"

namespace vocilex::e2e {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kLargeSeconds = 2378;  // 200 MiB at 88200 bytes a second

// A mono 16-bit WAV of `seconds` of a tone whose period divides a second, written a second at a
// time; the header sizes as given (0 for both: what a recorder that was cut off leaves).
void WriteLongToneWav(const std::string& path, double frequency, double amplitude, uint32_t seconds,
                      bool sizesLeftAtZero = false) {
  std::vector<int16_t> second(kRate);
  for (size_t i = 0; i < second.size(); ++i) {
    second[i] = static_cast<int16_t>(32767.0 * amplitude * std::sin(2 * M_PI * frequency * i / kRate));
  }
  const uint32_t dataBytes = sizesLeftAtZero ? 0 : seconds * kRate * 2;
  const uint32_t riffBytes = sizesLeftAtZero ? 0 : 36 + dataBytes;
  const uint32_t header[] = {0x46464952 /* RIFF */,
                             riffBytes,
                             0x45564157 /* WAVE */,
                             0x20746d66 /* fmt  */,
                             16,
                             0x00010001 /* PCM, mono */,
                             kRate,
                             kRate * 2,
                             0x00100002 /* align 2, 16 bits */,
                             0x61746164 /* data */,
                             dataBytes};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  for (uint32_t s = 0; s < seconds; ++s) {
    out.write(reinterpret_cast<const char*>(second.data()), static_cast<std::streamsize>(second.size() * 2));
  }
}

long ResidentKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Records "Vocilex Microphone" in pieces of 20 ms from construction until Stop.
class VirtualMicrophoneRecorder {
 public:
  VirtualMicrophoneRecorder() : thread_([this] { Run(); }) {}
  ~VirtualMicrophoneRecorder() {
    if (thread_.joinable()) Stop();
  }
  size_t Samples() const { return count_; }
  std::vector<int16_t> Stop() {
    stop_ = true;
    thread_.join();
    return samples_;
  }

 private:
  void Run() {
    const pa_sample_spec spec = {PA_SAMPLE_S16LE, kRate, 1};
    pa_buffer_attr attributes;
    std::memset(&attributes, 0xFF, sizeof attributes);
    attributes.fragsize = kRate * 2 / 50;
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "vocilex-e2e", PA_STREAM_RECORD, "vocilex_microphone_input", "e2e",
                                      &spec, nullptr, &attributes, &error);
    if (stream == nullptr) return;
    int16_t piece[kRate / 50];
    while (!stop_ && pa_simple_read(stream, piece, sizeof piece, &error) == 0) {
      samples_.insert(samples_.end(), std::begin(piece), std::end(piece));
      count_ = samples_.size();
    }
    pa_simple_free(stream);
  }

  std::vector<int16_t> samples_;
  std::atomic<size_t> count_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;  // last: starts once the rest is set up
};

class SoundFileTest : public ServiceTest {
 protected:
  QStringList TakeErrors() { return Call(QStringLiteral("SrvGetErrors")).arguments().value(0).toStringList(); }
  void SelectBack(unsigned slot, const std::string& file) {
    ASSERT_EQ(Call(QStringLiteral("BackSelect"), {slot, QString::fromStdString(file)}).type(),
              QDBusMessage::ReplyMessage);
  }
  void SelectFun(unsigned slot, const std::string& file) {
    ASSERT_EQ(Call(QStringLiteral("EmoticSelect"), {slot, QString::fromStdString(file)}).type(),
              QDBusMessage::ReplyMessage);
  }
};

TEST_F(SoundFileTest, ASoundIsReadForWhatItIsWhateverItsNameAndAnUnfinishedWavPlaysToItsEnd) {
  // A WAV saved under an MP3 name, and one whose recorder never came back to write its sizes.
  WriteLongToneWav(home_.File("backsounds/tone.mp3"), 882, 0.4, 10);
  WriteLongToneWav(home_.File("emoticsounds/cut.wav"), 1323, 0.3, 10, true);
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  SelectBack(0, "tone.mp3");
  ASSERT_EQ(Call(QStringLiteral("BackSetActive"), {0}).type(), QDBusMessage::ReplyMessage);
  SelectFun(5, "cut.wav");
  ASSERT_EQ(Call(QStringLiteral("EmoticPlay"), {5u}).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(TakeErrors().isEmpty());

  const std::vector<int16_t> recorded = RecordVirtualMicrophoneWhilePlaying(440, 0.3, 1500, 1700);
  const double capture = CaptureGain();
  EXPECT_NEAR(SteadyAmplitude(recorded, 882) / (0.4 * capture), 1.0, 0.2);
  EXPECT_NEAR(SteadyAmplitude(recorded, 1323) / (0.3 * capture), 1.0, 0.2);
}

TEST_F(SoundFileTest, BytesThatAreNoSoundAreTheFormatErrorWhateverTheirName) {
  std::vector<char> noise(64 * 1024);
  uint32_t seed = 2024;
  for (char& byte : noise) byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  std::ofstream(home_.File("backsounds/noise.mp3"), std::ios::binary).write(noise.data(), noise.size());
  // A JPEG picture: its markers begin like frame headers, its data is noise.
  const char jpegStart[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xDB";
  std::ofstream(home_.File("backsounds/picture.mp3"), std::ios::binary)
      .write(jpegStart, sizeof jpegStart - 1)
      .write(noise.data(), noise.size());
  std::ofstream(home_.File("backsounds/text.wav")) << "no sound in here, only words\n";
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);

  // What a file that is plainly no WAV gives is the sound-file format error.
  SelectBack(0, "text.wav");
  const QStringList formatError = TakeErrors();
  ASSERT_FALSE(formatError.isEmpty());
  for (const char* file : {"noise.mp3", "picture.mp3"}) {
    SelectBack(1, file);
    EXPECT_EQ(TakeErrors(), formatError) << file;
  }
}

TEST_F(SoundFileTest, ALargeSoundCostsItsSizeOnceLoadsWithoutAGapInTheOtherAndOneTooLargeIsRefused) {
  WriteLongToneWav(home_.File("backsounds/wind.wav"), 882, 0.4, 10);
  WriteLongToneWav(home_.File("backsounds/large.wav"), 1323, 0.3, kLargeSeconds);
  const double largeMiB =
      static_cast<double>(std::filesystem::file_size(home_.File("backsounds/large.wav"))) / (1 << 20);
  // A file above the limit costs no disk: its header, then a hole.
  WriteLongToneWav(home_.File("backsounds/huge.wav"), 1323, 0.3, 1);
  ASSERT_EQ(::truncate(home_.File("backsounds/huge.wav").c_str(), off_t{300} << 20), 0);
  std::ofstream(home_.File("backsounds/empty.wav"));
  // Configured, the file is refused at the start with its name and the limit.
  WriteConfig("[sound_2]\nfile=huge.wav\ndescr=Huge\n");
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  const std::string atStart = TakeErrors().join(QLatin1Char('|')).toStdString();
  EXPECT_NE(atStart.find("\"" + home_.File("backsounds/huge.wav") + "\" is larger than 256 MiB"), std::string::npos)
      << atStart;
  SelectBack(0, "wind.wav");
  ASSERT_EQ(Call(QStringLiteral("BackSetActive"), {0}).type(), QDBusMessage::ReplyMessage);
  const int pid = ServicePid();
  ASSERT_GT(pid, 0);
  const long before = ResidentKiB(pid);

  // The large file loads into another slot while the user speaks over the active background.
  std::atomic<bool> talking{true};
  std::thread voice([&] {
    while (talking) PlayTone("test_microphone_feed", 440, 0.3, 500);
  });
  VirtualMicrophoneRecorder recorder;
  ASSERT_TRUE(Eventually([&] { return recorder.Samples() >= kRate; }, 20s));
  const auto loadStart = std::chrono::steady_clock::now();
  SelectBack(1, "large.wav");
  const auto loadMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - loadStart).count();
  const size_t loaded = recorder.Samples();
  EXPECT_TRUE(Eventually([&] { return recorder.Samples() >= loaded + kRate; }, 20s));
  const std::vector<int16_t> recorded = recorder.Stop();
  talking = false;
  voice.join();
  const long after = ResidentKiB(pid);
  EXPECT_TRUE(TakeErrors().isEmpty());

  const double costMiB = static_cast<double>(after - before) / 1024;
  std::printf("large file %.1f MiB: service resident %ld -> %ld KiB (+%.1f MiB), load %lld ms\n", largeMiB, before,
              after, costMiB, static_cast<long long>(loadMs));
  EXPECT_LE(costMiB, 1.2 * largeMiB);

  // The active background played on through the load. A busy machine may starve the whole
  // stream now and then; a background left out while the voice goes through is what a lock
  // held over the load does.
  const double voiceLevel = SteadyAmplitude(recorded, 440);
  const double backgroundLevel = SteadyAmplitude(recorded, 882);
  ASSERT_GT(voiceLevel, 0.05);
  ASSERT_GT(backgroundLevel, 0.05);
  constexpr size_t kWindow = kRate / 20;
  int backgroundMissing = 0;
  for (size_t from = kRate / 2; from + kWindow <= recorded.size(); from += kWindow) {
    if (ToneAmplitude(recorded, 440, from, from + kWindow) > 0.5 * voiceLevel &&
        ToneAmplitude(recorded, 882, from, from + kWindow) < 0.3 * backgroundLevel) {
      ++backgroundMissing;
    }
  }
  EXPECT_LE(backgroundMissing, 1) << "50 ms pieces without the background; the load took " << loadMs << " ms";

  // Above the limit: refused at no cost in memory, with the file's name and the limit; a file
  // that cannot be opened or is empty keeps the plain error.
  SelectBack(2, "missing.wav");
  const QStringList openError = TakeErrors();
  ASSERT_FALSE(openError.isEmpty());
  SelectBack(2, "empty.wav");
  EXPECT_EQ(TakeErrors(), openError);
  SelectBack(2, "huge.wav");
  const std::string refusal = TakeErrors().join(QLatin1Char('|')).toStdString();
  EXPECT_NE(refusal.find("\"" + home_.File("backsounds/huge.wav") + "\" is larger than 256 MiB"), std::string::npos)
      << refusal;
  EXPECT_LT(ResidentKiB(pid), after + 20 * 1024);
  EXPECT_EQ(ServicePid(), pid);
}

// A large file takes a while to read; meanwhile the service answers every other call, those
// behind the user's hot keys and Stop all included, and the load replies once its sound is in.
// The file loads for a selection and for a reload of changed settings.
TEST_F(SoundFileTest, OtherCallsAreAnsweredWhileALargeSoundLoads) {
  WriteLongToneWav(home_.File("backsounds/large.wav"), 1323, 0.3, kLargeSeconds);
  WriteLongToneWav(home_.File("emoticsounds/laugh.wav"), 882, 0.3, 1);
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  SelectFun(0, "laugh.wav");

  const std::pair<QString, QVariantList> loads[] = {
      {QStringLiteral("BackSelect"), {1u, QStringLiteral("large.wav")}},
      {QStringLiteral("SrvUpdate"), {}},  // with [sound_2] set to the file meanwhile
  };
  const std::pair<QString, QVariantList> calls[] = {
      {QStringLiteral("IsOpen"), {}},
      {QStringLiteral("EmoticPlay"), {0u}},
      {QStringLiteral("EmoticsStatus"), {}},
      {QStringLiteral("EmoticStopAll"), {}},
      {QStringLiteral("BackSetVolume"), {0u, QVariant::fromValue<ushort>(50)}},
  };
  for (const auto& [load, loadArguments] : loads) {
    if (load == QStringLiteral("SrvUpdate"))
      EditConfig("[monitors]\n", "[sound_2]\nfile=large.wav\ndescr=Large\n[monitors]\n");
    QDBusMessage message = QDBusMessage::createMethodCall(
        QLatin1String(kServerBusName), QLatin1String(kControlObjectPath), QLatin1String(kControlInterface), load);
    message.setArguments(loadArguments);
    QDBusPendingCall loading = client_.asyncCall(message, 60000);
    for (const auto& [method, arguments] : calls) {
      EXPECT_EQ(Call(method, arguments).type(), QDBusMessage::ReplyMessage) << method.toStdString();
      // The bus delivers the replies on this connection in the order the service sends them.
      EXPECT_FALSE(loading.isFinished()) << method.toStdString() << " was answered only after the load by "
                                         << load.toStdString();
    }
    loading.waitForFinished();
    EXPECT_EQ(loading.reply().type(), QDBusMessage::ReplyMessage) << load.toStdString();
    EXPECT_TRUE(TakeErrors().isEmpty()) << load.toStdString();
  }
  ASSERT_EQ(Call(QStringLiteral("BackSetActive"), {2}).type(), QDBusMessage::ReplyMessage);
  const std::vector<int16_t> recorded = RecordVirtualMicrophoneWhilePlaying(440, 0.3, 1000, 1200);
  EXPECT_NEAR(SteadyAmplitude(recorded, 1323) / (0.3 * CaptureGain()), 1.0, 0.2);
}

}  // namespace
}  // namespace vocilex::e2e

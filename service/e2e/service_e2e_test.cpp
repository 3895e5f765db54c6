#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pulse/pulse_devices.h"
#include "platform/pulse/virtual_card.h"
#include "service/dbus/bus_names.h"
#include "service/dbus/testing/bus_test_support.h"
#include "service/e2e/service_fixture.h"

extern char** environ;

namespace vocilex::e2e {
namespace {

using namespace std::chrono_literals;

// The sound server's default recording device.
std::string DefaultSource() {
  std::string name;
  if (FILE* pipe = ::popen("pactl get-default-source", "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) name += buffer;
    ::pclose(pipe);
  }
  while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  return name;
}

// The sound server's indexes of the service's own recordings of "Vocilex Output" (a new
// recording gets a new index); empty also when the server cannot be asked.
std::vector<uint32_t> ServiceCapturesOfVirtualOutput(int servicePid) {
  std::vector<pulse::PulseDevice> sources;
  std::vector<pulse::PulseSourceOutput> outputs;
  if (!pulse::ListPulseSources(sources) || !pulse::ListPulseSourceOutputs(outputs)) return {};
  const pulse::PulseDevice* capture = pulse::FindPulseDevice(sources, pulse::kVirtualOutputSource);
  std::vector<uint32_t> captures;
  for (const pulse::PulseSourceOutput& output : outputs) {
    if (capture && output.source == capture->index && output.processId == std::to_string(servicePid)) {
      captures.push_back(output.index);
    }
  }
  return captures;
}

// Silences of 20 ms or more in a recording of a steady tone, after its first 1.5 s (where the
// recording itself starts up).
int GapsInTone(const std::vector<int16_t>& samples) {
  const size_t shortest = kRate / 50;
  int gaps = 0;
  size_t silent = 0;
  for (size_t i = kRate * 3 / 2; i < samples.size(); ++i) {
    silent = std::abs(samples[i]) < 64 ? silent + 1 : 0;
    if (silent == shortest) ++gaps;
  }
  return gaps;
}

QList<int> FunSoundStates(const QDBusMessage& reply) { return qdbus_cast<QList<int>>(reply.arguments().value(0)); }

TEST_F(ServiceTest, ActivationStartsTheServiceWhichPassesTheVoiceUnchanged) {
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  EXPECT_GT(ServicePid(), 0);
  EXPECT_NE(Log().find("Service version:"), std::string::npos);

  EXPECT_NEAR(VoiceGain(0.3), 1.0, 0.2) << Log();

  // Slot numbers outside the server's slots are refused and leave it running.
  EXPECT_EQ(Call(QStringLiteral("EffectSetActive"), {3}).errorName(), QStringLiteral("org.vocilex.Error.InvalidArg"));
  EXPECT_EQ(Call(QStringLiteral("EmoticPlay"), {60u}).errorName(), QStringLiteral("org.vocilex.Error.InvalidArg"));
  EXPECT_EQ(FunSoundStates(Call(QStringLiteral("EmoticsStatus"))).size(), 60);

  // SIGTERM stops the service in order: the name goes, then everything else.
  ASSERT_TRUE(StopService());
  EXPECT_EQ(ServicePid(), 0);
  const std::string log = Log();
  const size_t stopRequested = log.find("Stop requested");
  EXPECT_NE(stopRequested, std::string::npos);
  EXPECT_NE(log.find("Service stopped", stopRequested), std::string::npos) << log.substr(stopRequested);
}

TEST_F(ServiceTest, TheVoiceReachesTheVirtualMicrophoneAtTheMicrophonesLevel) {
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  // Within 0.5 dB, soft and loud (a loud voice must not clip on the way).
  for (const double amplitude : {0.3, 0.6}) {
    const double gainDb = 20 * std::log10(VoiceGain(amplitude));
    std::printf("amplitude %.1f: the virtual microphone's level is %+.2f dB of the microphone's\n", amplitude, gainDb);
    EXPECT_NEAR(gainDb, 0.0, 0.5) << "amplitude " << amplitude;
  }
}

TEST_F(ServiceTest, TheActiveVoiceEffectChangesTheVoiceAndASelectionOnItSwitchesIt) {
  InstallEffect(VST_GAIN_FIXTURE, "Gain");
  // The gain fixture multiplies by twice its parameter.
  WriteConfig("[effects]\neff_0=Half\n",
              "[sys]\nnumEffects=2\n"
              "[veff_0]\nname=Half\n[veff_0_effect]\nvst=Gain\nnumParams=1\nparam_0=0.25\n"
              "[veff_1]\nname=Quarter\n[veff_1_effect]\nvst=Gain\nnumParams=1\nparam_0=0.125\n");
  QDBusConnection gui = testing::OpenBusConnection();
  ASSERT_TRUE(gui.registerService(QLatin1String(kGuiBusName)));
  ASSERT_EQ(CallFrom(gui, QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Call(QStringLiteral("EffectSetActive"), {0}).type(), QDBusMessage::ReplyMessage);
  EXPECT_NEAR(VoiceGain(0.4), 0.5, 0.1);
  // While a client is connected the outgoing voice also feeds the oscilloscope.
  const QDBusMessage osci = Call(QStringLiteral("OsciData"));
  EXPECT_EQ(osci.signature(), QStringLiteral("an"));
  EXPECT_FALSE(qdbus_cast<QList<short>>(osci.arguments().value(0)).isEmpty());

  ASSERT_EQ(Call(QStringLiteral("EffectSelect"), {0u, QStringLiteral("Quarter")}).type(), QDBusMessage::ReplyMessage);
  EXPECT_NEAR(VoiceGain(0.4), 0.25, 0.06);

  // The GUI ends without CliClose: the effect stops, the plain voice still reaches the card.
  testing::CloseBusConnection(gui);
  EXPECT_TRUE(Eventually([] { return std::abs(VoiceGain(0.4) - 1.0) < 0.2; }, 10s));
}

// Counts EmoticsChanged as the GUI's monitoring thread would see it.
class EmoticsListener : public QObject {
  Q_OBJECT
 public:
  int changes = 0;
 public slots:
  void OnChanged() { ++changes; }
};

TEST_F(ServiceTest, AnEndingFunSoundIsSignalledAndAGuiThatLeavesStopsTheRest) {
  WriteToneWav(home_.File("emoticsounds/short.wav"), 880, 0.2, 200);
  WriteToneWav(home_.File("emoticsounds/long.wav"), 660, 0.2, 20000);
  QDBusConnection gui = testing::OpenBusConnection();
  ASSERT_TRUE(gui.registerService(QLatin1String(kGuiBusName)));
  ASSERT_EQ(CallFrom(gui, QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);

  EmoticsListener listener;
  ASSERT_TRUE(client_.connect(QLatin1String(kServerBusName), QLatin1String(kControlObjectPath),
                              QLatin1String(kControlInterface), QStringLiteral("EmoticsChanged"), &listener,
                              SLOT(OnChanged())));
  ASSERT_EQ(Call(QStringLiteral("EmoticSelect"), {0u, QStringLiteral("short.wav")}).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Call(QStringLiteral("EmoticSelect"), {1u, QStringLiteral("long.wav")}).type(), QDBusMessage::ReplyMessage);
  Call(QStringLiteral("EmoticPlay"), {1u});
  Call(QStringLiteral("EmoticPlay"), {0u});
  EXPECT_TRUE(testing::WaitUntil([&] { return listener.changes > 0; }, 10000));
  QList<int> states = FunSoundStates(Call(QStringLiteral("EmoticsStatus")));
  ASSERT_EQ(states.size(), 60);
  EXPECT_EQ(states[0], 0);
  EXPECT_EQ(states[1], 1);

  // The GUI ends without CliClose: the long sound stops within a few monitor periods.
  testing::CloseBusConnection(gui);
  EXPECT_TRUE(testing::WaitUntil(
      [&] { return FunSoundStates(Call(QStringLiteral("EmoticsStatus"))).value(1, -1) == 0; }, 1500));
}

TEST_F(ServiceTest, BackgroundAndFunSoundsAreMixedInAtTheirVolumes) {
  WriteToneWav(home_.File("backsounds/wind.wav"), 880, 0.4, 10000);
  WriteToneWav(home_.File("emoticsounds/laugh.wav"), 1320, 0.3, 10000);
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Call(QStringLiteral("BackSelect"), {0u, QStringLiteral("wind.wav")}).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Call(QStringLiteral("BackSetVolume"), {0u, QVariant::fromValue<ushort>(50)}).type(),
            QDBusMessage::ReplyMessage);
  ASSERT_EQ(Call(QStringLiteral("BackSetActive"), {0}).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Call(QStringLiteral("EmoticSelect"), {5u, QStringLiteral("laugh.wav")}).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Call(QStringLiteral("EmoticPlay"), {5u}).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(Call(QStringLiteral("SrvGetErrors")).arguments().value(0).toStringList().isEmpty());

  const std::vector<int16_t> recorded = RecordVirtualMicrophoneWhilePlaying(440, 0.3, 1500, 1700);
  // Voice and sounds alike cross our capture of the virtual card (the service's own capture
  // of the microphone keeps its level).
  const double capture = CaptureGain();
  EXPECT_NEAR(SteadyAmplitude(recorded, 440) / (0.3 * capture), 1.0, 0.2);
  EXPECT_NEAR(SteadyAmplitude(recorded, 880) / (0.4 * capture), 0.5, 0.1);
  EXPECT_NEAR(SteadyAmplitude(recorded, 1320) / (0.3 * capture), 1.0, 0.2);
}

// With monitoring off the headphones play only the sounds, and their playback closes when no
// sound is left: a fun sound's last part must be heard before it closes. The sound's second
// tone is measured on each play from the headphones' device.
TEST_F(ServiceTest, WithMonitoringOffAFunSoundsEndIsHeardOnTheHeadphones) {
  WriteTonesWav(home_.File("emoticsounds/two.wav"), {{1000, 250}, {2000, 250}}, 0.3);
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Call(QStringLiteral("EmoticSelect"), {0u, QStringLiteral("two.wav")}).type(), QDBusMessage::ReplyMessage);
  constexpr int kPlays = 10;
  const auto ended = [&] { return FunSoundStates(Call(QStringLiteral("EmoticsStatus"))).value(0, -1) == 0; };
  const std::vector<int16_t> heard = RecordDuring("test_speaker.monitor", kPlays * 1000 + 1000, [&] {
    for (int play = 0; play < kPlays; ++play) {
      ASSERT_EQ(Call(QStringLiteral("EmoticPlay"), {0u}).type(), QDBusMessage::ReplyMessage);
      ASSERT_TRUE(testing::WaitUntil(ended, 5000)) << play;
      // Long enough for the monitor thread to close the playback before the next play.
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
  });
  // How long the second tone sounds in each play, from its first 5 ms piece to its last: a
  // dropout of the sound server inside it (a loaded machine) is not what is measured here.
  constexpr size_t kPiece = kRate / 200;
  constexpr int kDropoutMs = 50;
  double loudest = 0;
  for (size_t from = 0; from + kPiece <= heard.size(); from += kPiece) {
    loudest = std::max(loudest, ToneAmplitude(heard, 2000, from, from + kPiece));
  }
  ASSERT_GT(loudest, 0.05) << "the sound was not heard on the headphones";
  std::vector<int> runsMs;
  int first = -1;
  int last = -1;
  for (size_t from = 0; from + kPiece <= heard.size(); from += kPiece) {
    if (ToneAmplitude(heard, 2000, from, from + kPiece) <= loudest / 2) continue;
    const int ms = static_cast<int>(from / kPiece) * 5;
    if (first >= 0 && ms - last > kDropoutMs) {
      runsMs.push_back(last + 5 - first);
      first = -1;
    }
    if (first < 0) first = ms;
    last = ms;
  }
  if (first >= 0) runsMs.push_back(last + 5 - first);
  // A play may start before the recording did or end after it: its run is cut by the recording.
  ASSERT_GE(runsMs.size(), static_cast<size_t>(kPlays - 1));
  for (size_t i = 0; i < runsMs.size(); ++i) {
    if (i == 0 || i + 1 == runsMs.size()) continue;
    EXPECT_GE(runsMs[i], 245) << "play " << i << ": the second tone was cut";
  }
}

TEST_F(ServiceTest, TheChatProgramsSoundIsCapturedOnlyWhileAProgramPlaysToTheVirtualOutput) {
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  const int service = ServicePid();
  EXPECT_TRUE(testing::WaitUntil([&] { return ServiceCapturesOfVirtualOutput(service).empty(); }, 5000))
      << "nothing plays there: the capture would only carry silence";
  std::atomic<bool> playing{true};
  std::thread chat([&] {
    while (playing) PlayTone("vocilex_output", 660, 0.3, 500);
  });
  EXPECT_TRUE(testing::WaitUntil([&] { return ServiceCapturesOfVirtualOutput(service).size() == 1; }, 5000)) << Log();
  playing = false;
  chat.join();
  // It stays for 5 s after the last playback, for the next one of the same call.
  EXPECT_TRUE(testing::WaitUntil([&] { return ServiceCapturesOfVirtualOutput(service).empty(); }, 10000)) << Log();
}

// During a call a chat program opens and closes its streams on the Vocilex devices again and
// again: a playback to "Vocilex Output" for every sound of the partner's, and now and then a
// recording of "Vocilex Microphone", two of three while it plays. Meanwhile other programs ask
// the sound server about its devices, as a desktop's volume controls do. The voice on
// "Vocilex Microphone" must go on as it does without the chat streams: on PipeWire the work of
// the service's own chat streams, opened and closed with every playback, let the virtual
// microphone's playback run dry.
TEST_F(ServiceTest, ChatStreamsComingAndGoingCutNoGapsIntoTheVoice) {
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  const int service = ServicePid();
  std::atomic<bool> running{true};
  std::thread voice([&] { PlayToneWhile("test_microphone_feed", 440, 0.3, running); });
  std::vector<std::thread> desktop;
  for (int i = 0; i < 4; ++i) {
    desktop.emplace_back([&] {
      while (running) RunCommand({"sh", "-c", "pactl list >/dev/null 2>&1"});
    });
  }
  static constexpr int kRunMs = 20000;
  const std::vector<int16_t> withoutChat = RecordDuring(pulse::kVirtualMicrophoneSource, kRunMs, [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kRunMs));
  });
  std::vector<std::vector<uint32_t>> captures;
  const std::vector<int16_t> withChat = RecordDuring(pulse::kVirtualMicrophoneSource, kRunMs, [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunMs - 500);
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
      std::thread partner([] { PlayTone(pulse::kVirtualOutputSink, 300, 0.2, 250); });
      if (round % 3 == 2) partner.join();
      RecordDuring(pulse::kVirtualMicrophoneSource, 200 + 100 * (round % 3), [] {});
      if (partner.joinable()) partner.join();
      captures.push_back(ServiceCapturesOfVirtualOutput(service));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  running = false;
  voice.join();
  for (std::thread& program : desktop) program.join();

  // The chat program's sound was passed on by one capture, open from its first playback on.
  const auto opened = std::find_if(captures.begin(), captures.end(), [](const auto& open) { return !open.empty(); });
  ASSERT_NE(opened, captures.end()) << Log();
  EXPECT_EQ(std::count(opened, captures.end(), *opened), captures.end() - opened)
      << "the service closed and opened its chat streams again between the chat program's sounds";
  const int gapsWithout = GapsInTone(withoutChat);
  const int gapsWith = GapsInTone(withChat);
  EXPECT_LE(gapsWith, gapsWithout + 2) << "gaps of 20 ms or more: " << gapsWith << " with the chat streams, "
                                       << gapsWithout << " without, in " << kRunMs / 1000 << " s";
}

TEST_F(ServiceTest, TheRecordingIsSavedAsWaveAndAFailedSaveIsAnError) {
  ASSERT_EQ(Call(QStringLiteral("RecStart")).type(), QDBusMessage::ReplyMessage);
  // The user's voice and what the chat program plays to "Vocilex Output", which plays on until
  // the voice has ended: on a busy machine either side may start late.
  std::atomic<bool> talking{true};
  std::thread chat([&] {
    while (talking) PlayTone("vocilex_output", 660, 0.3, 500);
  });
  RecordVirtualMicrophoneWhilePlaying(440, 0.3, 1200, 1300);
  talking = false;
  chat.join();
  ASSERT_EQ(Call(QStringLiteral("RecStop")).type(), QDBusMessage::ReplyMessage);

  const QDBusMessage failed = Call(QStringLiteral("RecSave"), {QString::fromStdString(home_.File("missing/rec.wav"))});
  EXPECT_EQ(failed.errorName(), QStringLiteral("org.vocilex.Error.Failed"));
  // The failed save kept the recording for another try.
  const std::string path = home_.File("rec.wav");
  ASSERT_EQ(Call(QStringLiteral("RecSave"), {QString::fromStdString(path)}).type(), QDBusMessage::ReplyMessage);
  const std::string wave = testing::ReadWholeFile(path);
  ASSERT_GT(wave.size(), 44u);
  EXPECT_EQ(wave.substr(0, 4), "RIFF");
  EXPECT_EQ(wave.substr(8, 4), "WAVE");
  const std::vector<int16_t> samples = WavSamples(wave);
  ASSERT_GT(samples.size(), static_cast<size_t>(kRate));
  // Both tones sound together somewhere in the recording.
  bool together = false;
  for (size_t from = 0; from + kRate / 10 <= samples.size() && !together; from += kRate / 20) {
    together = ToneAmplitude(samples, 440, from, from + kRate / 10) > 0.05 &&
               ToneAmplitude(samples, 660, from, from + kRate / 10) > 0.05;
  }
  EXPECT_TRUE(together);
}

// Services started at once (a login and a GUI activating together): the first to take the
// instance lock runs, the others wait without touching a device and then give up, each with
// the code that its log names (0x800700B7: 183).
TEST_F(ServiceTest, FiveServicesStartedAtOnceGiveOneVoiceAndFourCleanExits) {
  std::vector<pid_t> started;
  for (int i = 0; i < 5; ++i) started.push_back(StartServerProgram({}, home_.Path()));
  ASSERT_TRUE(testing::WaitUntil([&] { return ServicePid() > 0; }, 20000)) << Log();
  const pid_t winner = ServicePid();
  ASSERT_NE(std::find(started.begin(), started.end(), winner), started.end());
  // The others still wait for the lock: a doubled voice would show here.
  EXPECT_NEAR(VoiceGain(0.3), 1.0, 0.2) << Log();

  for (const pid_t pid : started) {
    if (pid != winner) {
      EXPECT_EQ(WaitForExit(pid, 20000), 183);
    }
  }
  const std::string log = Log();
  size_t refused = 0;
  for (size_t at = log.find("Service started failed. Error: 0x800700B7"); at != std::string::npos;
       at = log.find("Service started failed. Error: 0x800700B7", at + 1)) {
    ++refused;
  }
  EXPECT_EQ(refused, 4u) << log;
  EXPECT_NE(log.find("Another VocilexServer is running"), std::string::npos);
  EXPECT_EQ(ServicePid(), winner);
  EXPECT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(StopService());
  EXPECT_EQ(WaitForExit(winner, 5000), 0);
}

TEST_F(ServiceTest, WithoutTheVirtualCardTheStartFailsAndTheNameIsNeverOwned) {
  // No sound server to create the card on.
  EXPECT_EQ(RunServerProgram({}, home_.Path(), 20000, {"PULSE_SERVER=unix:" + home_.File("no-such-socket")}), 0x25)
      << "the low byte of the code that the log names";
  EXPECT_NE(Log().find("Virtual sound card driver \"Vocilex Microphone\" did not found."), std::string::npos) << Log();
  EXPECT_NE(Log().find("Service started failed. Error: 0x800F0225"), std::string::npos);
  EXPECT_EQ(ServicePid(), 0);
}

TEST_F(ServiceTest, ACrashingPlugInLeavesItsRecordAndTheNextCallStartsAFreshService) {
  InstallEffect(VST_FAULT_PROCESS_FIXTURE, "Crash");
  WriteConfig("[effects]\neff_0=Crash\n",
              "[sys]\nnumEffects=1\n[veff_0]\nname=Crash\n[veff_0_effect]\nvst=Crash\nnumParams=0\n");
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  const int crashed = ServicePid();
  Call(QStringLiteral("EffectSetActive"), {0});
  EXPECT_TRUE(testing::WaitUntil([&] { return ServicePid() == 0; }, 5000));
  EXPECT_TRUE(std::filesystem::exists(home_.File("exceptinfo")));
  EXPECT_NE(testing::ReadWholeFile(home_.File("config.ini")).find("crash=1"), std::string::npos);

  // The GUI clears the flag before it reconnects; the next call activates a new service.
  WriteConfig("");
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  EXPECT_NE(ServicePid(), crashed);
  EXPECT_GT(ServicePid(), 0);
}

// The text of "exceptinfo" where it is plain ASCII (one byte of each UTF-16 unit).
std::string CrashInfoAscii(const std::string& info) {
  std::string ascii;
  for (size_t i = 0; i + 1 < info.size() && info[i] != 0; i += 2) ascii += info[i];
  return ascii;
}

class HangingPluginTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // The hanging fixtures create this file as they enter their hang: the tests wait for it
    // instead of guessing how long a busy machine takes to get there.
    SetActivationEnvironment("VST_FIXTURE_HANG_MARK", HangMark());
  }
  void UseEffect(const std::string& kind) {
    InstallEffect(std::string(VST_FIXTURE_DIR) + "/vst_fixture_" + kind + ".so", "Hang");
    WriteConfig("[effects]\neff_0=Hang\n",
                "[sys]\nnumEffects=1\n[veff_0]\nname=Hang\n[veff_0_effect]\nvst=Hang\nnumParams=0\n");
    std::filesystem::remove(HangMark());
  }
  std::string HangMark() { return home_.File("plugin-hangs"); }
  bool PluginHangs() {
    return Eventually([&] { return std::filesystem::exists(HangMark()); }, 30s);
  }
};

// A plug-in stuck in processReplacing silences the voice: 2 s later the watchdog leaves the
// crash record (naming the plug-in and the operation) and ends the service.
TEST_F(HangingPluginTest, AHangWhileProcessingEndsTheServiceWithACrashRecord) {
  UseEffect("hang_process");
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  Call(QStringLiteral("EffectSetActive"), {0});
  ASSERT_TRUE(PluginHangs()) << Log();
  EXPECT_TRUE(testing::WaitUntil([&] { return ServicePid() == 0; }, 30000));
  EXPECT_NE(testing::ReadWholeFile(home_.File("config.ini")).find("crash=1"), std::string::npos);
  const std::string text = CrashInfoAscii(testing::ReadWholeFile(home_.File("exceptinfo")));
  EXPECT_NE(text.find("\"Hang\" is not working correctly"), std::string::npos) << text;
  EXPECT_NE(text.find("Effect operation: processReplacing (no answer within 2 s)"), std::string::npos) << text;
}

// A stop request ends the service by its own 1500 ms deadline whatever a plug-in does: hanging
// in effOpen (the call that loads it never returns) or in effClose (met by the orderly stop).
TEST_F(HangingPluginTest, SigtermEndsTheServiceWhileAPluginHangs) {
  for (const std::string kind : {"hang_open", "hang_close"}) {
    UseEffect(kind);
    const QDBusMessage started = Call(QStringLiteral("CliStart"));
    ASSERT_EQ(started.type(), QDBusMessage::ReplyMessage)
        << kind << " " << started.errorMessage().toStdString() << Log();
    if (kind == "hang_open") {
      QDBusMessage select =
          QDBusMessage::createMethodCall(QLatin1String(kServerBusName), QLatin1String(kControlObjectPath),
                                         QLatin1String(kControlInterface), QStringLiteral("EffectSetActive"));
      select.setArguments({0});
      client_.send(select);  // no waiting for an answer that never comes
      ASSERT_TRUE(PluginHangs()) << Log();
    } else {
      ASSERT_EQ(Call(QStringLiteral("EffectSetActive"), {0}).type(), QDBusMessage::ReplyMessage) << Log();
    }
    EXPECT_TRUE(StopService()) << kind;
    EXPECT_NE(Log().find("The service did not stop within 1500 ms"), std::string::npos) << kind;
  }
}

TEST_F(ServiceTest, ServiceSwitchInstallsTheUnitAndUnregServerRemovesIt) {
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  const std::string data = std::getenv("XDG_DATA_HOME");
  const std::string unit = config + "/systemd/user/vocilex-server.service";
  const std::string activation = data + "/dbus-1/services/org.vocilex.Server.service";
  ASSERT_EQ(RunServerProgram({"-SERVICE"}, home_.Path()), 0);
  EXPECT_NE(testing::ReadWholeFile(unit).find("Type=dbus"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(activation));
  // The bus still starts the service on a call; the service makes its card the default
  // microphone while it runs and gives the user's back when it stops.
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(DefaultSource(), "vocilex_microphone_input");
  ASSERT_TRUE(StopService());
  EXPECT_EQ(DefaultSource(), "test_microphone");
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(DefaultSource(), "vocilex_microphone_input") << "the next start selects it again";

  ASSERT_EQ(RunServerProgram({"/unregserver"}, home_.Path()), 0);
  EXPECT_FALSE(std::filesystem::exists(unit));
  EXPECT_FALSE(std::filesystem::exists(activation));
  // Chat programs no longer record from a card that nothing feeds.
  EXPECT_NE(DefaultSource(), "vocilex_microphone_input");
  EXPECT_FALSE(DefaultSource().empty());
}

// The program installed in folders whose names each reader of the registration files treats
// specially. Paths that systemd cannot name as an executable (a quote or a backslash) are
// refused by -SERVICE with a log line and nothing written; the bus's activation file names
// every one of them, and the bus starts the program from there.
TEST_F(ServiceTest, UnusualProgramPathsAreRegisteredOrRefused) {
  const struct {
    const char* folder;
    bool unitCanNameIt;
  } cases[] = {{"with blank", true},
               {"100%", true},
               {"$HOME", true},
               {"o'neil", false},
               {"say \"hi\"", false},
               {"back\\slash", false},
               {"B\xC3\xBC"
                "cher \xE5\xA3\xB0",
                true}};
  const bool canVerify = std::system("systemd-analyze --version > /dev/null 2>&1") == 0;
  const std::string unit = std::string(std::getenv("XDG_CONFIG_HOME")) + "/systemd/user/vocilex-server.service";
  for (const auto& test : cases) {
    const std::string folder = home_.File(test.folder);
    const std::string program = folder + "/VocilexServer";
    std::filesystem::create_directories(folder);
    std::filesystem::create_hard_link(std::string(VOCILEX_STAGE_DIR) + "/VocilexServer", program);
    std::filesystem::remove(unit);

    EXPECT_EQ(RunServerProgram({"-SERVICE"}, home_.Path(), 20000, {}, program), test.unitCanNameIt ? 0 : 1) << folder;
    EXPECT_EQ(std::filesystem::exists(unit), test.unitCanNameIt) << folder;
    if (test.unitCanNameIt && canVerify) {
      const std::string verify = "systemd-analyze --user verify '" + unit + "' 2>&1";
      EXPECT_EQ(std::system(verify.c_str()), 0) << folder;
    }
    if (!test.unitCanNameIt) {
      EXPECT_NE(
          Log().find("Registration: the program path \"" + program + "\" cannot be registered as a systemd user unit"),
          std::string::npos)
          << folder;
      ASSERT_EQ(RunServerProgram({"/RegServer"}, home_.Path(), 20000, {}, program), 0) << folder;
    }
    ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage) << folder;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(ServicePid()) + "/exe").string(), program);
    EXPECT_TRUE(StopService()) << folder;
  }
}

// "Test Microphone", as scripts/with-test-servers.sh loads it.
int LoadTestMicrophone() {
  return RunCommand({"pactl", "load-module", "module-remap-source", "source_name=test_microphone",
                     "master=test_microphone_feed.monitor",
                     "source_properties=\"device.description='Test Microphone'\""});
}

// "Test Speaker", as scripts/with-test-servers.sh loads it.
int LoadTestSpeaker() {
  return RunCommand({"pactl", "load-module", "module-null-sink", "sink_name=test_speaker",
                     "sink_properties=\"device.description='Test Speaker'\""});
}

// The first word of the last line of `pactl list short <what>` that holds `text`; empty when
// none does.
std::string ShortListIndex(const std::string& what, const std::string& text) {
  std::string line;
  if (FILE* pipe = ::popen(("pactl list short " + what).c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
      if (std::strstr(buffer, text.c_str()) != nullptr) line = buffer;
    }
    ::pclose(pipe);
  }
  return line.substr(0, line.find_first_of(" \t"));
}

// A playback stream plays on the sink `sink` (its name).
bool SinkPlays(const std::string& sink) {
  const std::string index = ShortListIndex("sinks", "\t" + sink + "\t");
  return !index.empty() && !ShortListIndex("sink-inputs", "\t" + index + "\t").empty();
}

// A microphone unplugged and plugged in again (here its module unloaded, and loaded again once
// the service has noticed, as a USB headset would come and go): the loss is reported once and
// the voice is back within 2 s of the device's return, without a new service.
TEST_F(ServiceTest, AMicrophoneThatGoesAndComesBackGetsItsVoiceBack) {
  ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
  const int service = ServicePid();
  ASSERT_GT(VoiceGain(0.3), 0.5);  // the voice flows before
  const std::string module = ShortListIndex("modules", "source_name=test_microphone ");
  ASSERT_FALSE(module.empty());
  const std::string defaultSource = DefaultSource();
  // A device comes back once the service has noted its loss, however busy the machine is.
  const auto noted = [&](const std::string& loss) {
    return testing::WaitUntil([&] { return Log().find(loss) != std::string::npos; }, 20000);
  };
  ASSERT_EQ(RunCommand({"pactl", "unload-module", module}), 0);
  ASSERT_TRUE(noted("The sound device \"Test Microphone\" of stream 2 went away (no driver). Error: 11")) << Log();
  ASSERT_EQ(LoadTestMicrophone(), 0);
  RunCommand({"pactl", "set-default-source", defaultSource});  // as the other tests expect it

  // Recorded from the device's return on: the voice must be there within 2 s.
  const std::vector<int16_t> samples = RecordWhilePlaying("vocilex_microphone_input", 440, 0.3, 2500, 2000);
  EXPECT_NEAR(SteadyAmplitude(samples, 440) / 0.3 / CaptureGain(), 1.0, 0.2) << Log();
  EXPECT_EQ(ServicePid(), service);

  const QStringList errors = Call(QStringLiteral("SrvGetErrors")).arguments().value(0).toStringList();
  EXPECT_EQ(errors.count(QStringLiteral("Sound device \"Test Microphone\" not found")), 1)
      << errors.join('|').toStdString();
  const std::string log = Log();
  EXPECT_NE(log.find("restarting driver OK"), std::string::npos);

  // The same for the monitor device: the service plays on it again once it is back (with
  // monitoring on: off, nothing is played there). Saved first, as the window does: the restart
  // reloads the settings.
  EditConfig("monitorOn=0", "monitorOn=1");
  ASSERT_EQ(Call(QStringLiteral("MonitorSet"), {true}).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(SinkPlays("test_speaker"));
  const std::string speaker = ShortListIndex("modules", "sink_name=test_speaker ");
  ASSERT_FALSE(speaker.empty());
  ASSERT_EQ(RunCommand({"pactl", "unload-module", speaker}), 0);
  ASSERT_TRUE(noted("The sound device \"Test Speaker\" of stream 0 went away (no driver). Error: 11")) << Log();
  ASSERT_EQ(LoadTestSpeaker(), 0);
  RunCommand({"pactl", "set-default-sink", "test_speaker"});
  EXPECT_TRUE(testing::WaitUntil([] { return SinkPlays("test_speaker"); }, 20000)) << Log();
}

// The error list speaks the language config.ini names, whatever the environment the bus starts
// the service in: the GUI shows it in a box among its own texts.
TEST_F(ServiceTest, TheErrorListSpeaksTheConfiguredLanguage) {
  std::filesystem::create_directories(home_.File("Effects"));
  std::ofstream(home_.File("Effects/Kaputt.so")).flush();  // a plug-in that cannot be loaded
  std::ofstream(home_.File("voiceeffects.ini"))
      << "[sys]\nnumEffects=1\n[veff_0]\nname=Kaputt\n[veff_0_effect]\nvst=Kaputt\nnumParams=0\n";
  const struct {
    const char* lang;
    const char* locale;
    const char* loadError;
    const char* hint;
  } cases[] = {
      {"de", "en_US.UTF-8", "Plug-in \"Kaputt\" konnte nicht geladen werden.\n",
       "Sie können die Parameter in den Optionen ändern."},
      {"en", "de_DE.UTF-8", "Plug-in \"Kaputt\" could not be loaded.\n", "You can change parameters in options."},
  };
  const char* locale = std::getenv("LANG");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    SetActivationEnvironment("LANG", c.locale);
    std::ofstream(home_.File("config.ini"))
        << "[sys]\nlogLevelSrv=4\nlang=" << c.lang << "\n[soundcards]\ninput=Test Microphone\n"
        << "monitor=Test Speaker\n[monitors]\nmonitorOn=0\n[effects]\neff_0=Kaputt\n";
    ASSERT_EQ(Call(QStringLiteral("CliStart")).type(), QDBusMessage::ReplyMessage);
    Call(QStringLiteral("EffectSetActive"), {0});
    const QStringList errors = Call(QStringLiteral("SrvGetErrors")).arguments().value(0).toStringList();
    EXPECT_TRUE(errors.contains(QString::fromUtf8(c.loadError))) << errors.join('|').toStdString();
    EXPECT_TRUE(errors.contains(QString::fromUtf8(c.hint))) << errors.join('|').toStdString();
    ASSERT_TRUE(StopService());
  }
  SetActivationEnvironment("LANG", locale != nullptr ? locale : "C");
}

// With the whole sound server gone no block arrives from the microphone and no write fails:
// the service notices the silent microphone, waits for the server and restarts its streams.
TEST(SoundServerRestartTest, TheServiceRecreatesTheVirtualCardAndTheVoiceFlowsAgain) {
  std::vector<std::string> command = {std::string(VOCILEX_SOURCE_DIR) + "/scripts/with-test-servers.sh",
                                      SOUND_SERVER_RESTART_SCENARIO};
  if (UnderPipeWire()) command.insert(command.begin() + 1, "--pipewire");
  EXPECT_EQ(RunCommand(command), 0);
}

}  // namespace
}  // namespace vocilex::e2e

#include "service_e2e_test.moc"

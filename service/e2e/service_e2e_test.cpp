#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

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
  EXPECT_TRUE(testing::WaitUntil([&] { return listener.changes > 0; }, 3000));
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
  // The sounds cross only our capture of the virtual card; the voice crosses two captures.
  const double capture = CaptureGain();
  EXPECT_NEAR(SteadyAmplitude(recorded, 440) / (0.3 * capture * capture), 1.0, 0.2);
  EXPECT_NEAR(SteadyAmplitude(recorded, 880) / (0.4 * capture), 0.5, 0.1);
  EXPECT_NEAR(SteadyAmplitude(recorded, 1320) / (0.3 * capture), 1.0, 0.2);
}

TEST_F(ServiceTest, TheRecordingIsSavedAsWaveAndAFailedSaveIsAnError) {
  ASSERT_EQ(Call(QStringLiteral("RecStart")).type(), QDBusMessage::ReplyMessage);
  // The user's voice and what the chat program plays to "Vocilex Output".
  std::thread chat([] { PlayTone("vocilex_output", 660, 0.3, 1200); });
  RecordVirtualMicrophoneWhilePlaying(440, 0.3, 1200, 1300);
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
  // Both tones are there, away from the start and the end of the recording.
  const size_t from = samples.size() / 2 - kRate / 4, to = samples.size() / 2 + kRate / 4;
  EXPECT_GT(ToneAmplitude(samples, 440, from, to), 0.05);
  EXPECT_GT(ToneAmplitude(samples, 660, from, to), 0.05);
}

TEST_F(ServiceTest, ASecondInstanceGivesUpWhileTheFirstHoldsTheName) {
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  const int first = ServicePid();
  EXPECT_EQ(RunServerProgram({}, home_.Path(), 20000), 1);
  EXPECT_NE(Log().find("Timeout exired. Cannot start service"), std::string::npos);
  EXPECT_NE(Log().find("Service started failed. Error: 0x800705B4"), std::string::npos);
  EXPECT_EQ(ServicePid(), first);
  EXPECT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
}

TEST_F(ServiceTest, WithoutTheVirtualCardTheStartFailsAndTheNameIsNeverOwned) {
  // No sound server to create the card on.
  EXPECT_EQ(RunServerProgram({}, home_.Path(), 20000, {"PULSE_SERVER=unix:" + home_.File("no-such-socket")}), 1);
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

TEST_F(ServiceTest, ServiceSwitchInstallsTheUnitAndUnregServerRemovesIt) {
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  const std::string data = std::getenv("XDG_DATA_HOME");
  const std::string unit = config + "/systemd/user/vocilex-server.service";
  const std::string activation = data + "/dbus-1/services/org.vocilex.Server.service";
  ASSERT_EQ(RunServerProgram({"-SERVICE"}, home_.Path()), 0);
  EXPECT_NE(testing::ReadWholeFile(unit).find("Type=dbus"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(activation));
  // The bus still starts the service on a call; the service makes its card the default microphone.
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(StopService());
  EXPECT_EQ(DefaultSource(), "vocilex_microphone_input");

  ASSERT_EQ(RunServerProgram({"/unregserver"}, home_.Path()), 0);
  EXPECT_FALSE(std::filesystem::exists(unit));
  EXPECT_FALSE(std::filesystem::exists(activation));
  // Chat programs no longer record from a card that nothing feeds.
  EXPECT_NE(DefaultSource(), "vocilex_microphone_input");
  EXPECT_FALSE(DefaultSource().empty());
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

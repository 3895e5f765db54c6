#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QDBusMessage>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "service/dbus/testing/bus_test_support.h"
#include "service/e2e/service_fixture.h"
#include "testserver/e2e/test_server_fixture.h"

extern char** environ;

namespace vocilex::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kPitchParameter = 5;  // Lurvane's pitch: 0.5 unchanged, 0.75 an octave up
constexpr uint32_t kInvalidArg = 0x80070057u;
constexpr uint32_t kFailed = 0x80004005u;

std::string Lurvane() { return std::string(VOCILEX_STAGE_DIR) + "/Effects/Lurvane.so"; }

QVariant Kind(unsigned kind) { return QVariant::fromValue(static_cast<ushort>(kind)); }

QVariant Values(const std::vector<double>& values) {
  return QVariant::fromValue(QList<double>(values.begin(), values.end()));
}

// The level of a tone once it is steady: the loudest 100 ms of the recording.
double SteadyAmplitude(const std::vector<int16_t>& samples, double frequency) {
  double loudest = 0;
  for (size_t from = 0; from + kRate / 10 <= samples.size(); from += kRate / 20)
    loudest = std::max(loudest, ToneAmplitude(samples, frequency, from, from + kRate / 10));
  return loudest;
}

TEST_F(TestServerTest, PlaysTheMicrophoneThroughTheEffectToTheMonitorShiftedAnOctaveUp) {
  // The first call starts the server.
  ASSERT_EQ(Call(QStringLiteral("StreamInit")).type(), QDBusMessage::ReplyMessage) << Log();
  EXPECT_GT(ServerPid(), 0);
  const QDBusMessage loaded = Call(QStringLiteral("VeLoad"), {Kind(0), QString::fromStdString(Lurvane())});
  ASSERT_EQ(loaded.type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(loaded.arguments().value(0).toUInt(), 0u) << Log();
  EXPECT_FALSE(Call(QStringLiteral("VeIsChanged"), {Kind(0)}).arguments().value(0).toBool());

  std::vector<double> params = Doubles(Call(QStringLiteral("VeGetParams"), {Kind(0)}));
  ASSERT_GT(params.size(), size_t{kPitchParameter});
  params[kPitchParameter] = 0.75;
  ASSERT_EQ(Call(QStringLiteral("VeSetParams"), {Kind(0), Values(params)}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Doubles(Call(QStringLiteral("VeGetParams"), {Kind(0)})), params);

  ASSERT_EQ(Call(QStringLiteral("Start")).type(), QDBusMessage::ReplyMessage);
  const std::vector<int16_t> heard = RecordWhilePlaying("test_speaker.monitor", 330, 0.3, 2500, 2700);
  const double octave = SteadyAmplitude(heard, 660);
  const double original = SteadyAmplitude(heard, 330);
  EXPECT_GT(octave, 0.02) << Log();
  EXPECT_GT(octave, 4 * original);

  EXPECT_EQ(Call(QStringLiteral("Stop")).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Call(QStringLiteral("StreamRelease")).type(), QDBusMessage::ReplyMessage);
  // Released: nothing is loaded any more.
  EXPECT_TRUE(Doubles(Call(QStringLiteral("VeGetParams"), {Kind(0)})).empty());
}

TEST_F(TestServerTest, WithoutAnEffectPluginThePlaybackIsSilent) {
  ASSERT_EQ(Call(QStringLiteral("StreamInit")).type(), QDBusMessage::ReplyMessage) << Log();
  // A filter alone plays nothing.
  ASSERT_EQ(Call(QStringLiteral("VeLoad"), {Kind(1), QString::fromStdString(Lurvane())}).arguments().value(0).toUInt(),
            0u);
  ASSERT_EQ(Call(QStringLiteral("Start")).type(), QDBusMessage::ReplyMessage);
  const std::vector<int16_t> heard = RecordWhilePlaying("test_speaker.monitor", 440, 0.3, 1500, 1700);
  EXPECT_LT(SteadyAmplitude(heard, 440), 0.002);
}

TEST_F(TestServerTest, RefusesBadKindsAndBadPluginPathsAndStaysUp) {
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  const int pid = ServerPid();

  // A kind outside 0..2 is refused before anything changes.
  ASSERT_EQ(Call(QStringLiteral("VeLoad"), {Kind(0), QString::fromStdString(Lurvane())}).arguments().value(0).toUInt(),
            0u);
  const std::vector<double> before = Doubles(Call(QStringLiteral("VeGetParams"), {Kind(0)}));
  for (const char* method :
       {"VeLoad", "VeUnLoad", "VeSetParams", "VeGetParams", "VeShowConfig", "VeCfgHWND", "VeIsChanged"}) {
    QVariantList arguments = {Kind(3)};
    if (std::string(method) == "VeLoad") arguments << QString::fromStdString(Lurvane());
    if (std::string(method) == "VeSetParams") arguments << Values({0.1});
    if (std::string(method) == "VeShowConfig") arguments << QVariant::fromValue(0u);
    EXPECT_EQ(ErrorCode(Call(QString::fromLatin1(method), arguments)), kInvalidArg) << method;
  }
  // More values than parameters: the surplus is ignored.
  std::vector<double> many(before.size() + 5, 0.5);
  ASSERT_EQ(Call(QStringLiteral("VeSetParams"), {Kind(0), Values(many)}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Doubles(Call(QStringLiteral("VeGetParams"), {Kind(0)})), std::vector<double>(before.size(), 0.5));

  // Without a display there is no editor dialog.
  EXPECT_EQ(ErrorCode(Call(QStringLiteral("VeShowConfig"), {Kind(0), QVariant::fromValue(0u)})), kFailed);
  EXPECT_EQ(Call(QStringLiteral("VeCfgHWND"), {Kind(0)}).arguments().value(0).toUInt(), 0u);

  // Plug-in paths that are no plug-in: the host's error number, nothing loaded.
  std::ofstream(home_.File("text.so")) << "no plug-in";
  std::filesystem::create_directories(home_.File("folder.so"));
  ASSERT_EQ(::mkfifo(home_.File("fifo.so").c_str(), 0600), 0);
  const struct {
    std::string path;
    uint32_t error;
  } cases[] = {
      {home_.File("missing.so"), 2},
      {home_.File("text.so"), 1},
      {home_.File("folder.so"), 1},
      {home_.File("fifo.so"), 1},
      {"", 2},
      // Hostile plug-ins: a fault in a static constructor, a fault on effOpen.
      {VST_FAULT_CONSTRUCTOR_FIXTURE, 5},
      {VST_FAULT_OPEN_FIXTURE, 5},
  };
  for (const auto& c : cases) {
    const QDBusMessage reply = Call(QStringLiteral("VeLoad"), {Kind(2), QString::fromStdString(c.path)});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.path;
    EXPECT_EQ(reply.arguments().value(0).toUInt(), c.error) << c.path;
    EXPECT_TRUE(Doubles(Call(QStringLiteral("VeGetParams"), {Kind(2)})).empty()) << c.path;
  }
  // Calls the interface does not have, or with arguments that do not fit, are refused as such.
  const struct {
    const char* method;
    QVariantList arguments;
    const char* error;
  } refused[] = {
      {"VeLoad", {QString::fromLatin1("x")}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"Kill", {Kind(0)}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"FormatDisk", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
  };
  for (const auto& r : refused)
    EXPECT_EQ(Call(QString::fromLatin1(r.method), r.arguments).errorName().toStdString(), r.error) << r.method;
  EXPECT_EQ(ServerPid(), pid);
}

TEST_F(TestServerTest, StreamInitFailsOnAnUnknownDevice) {
  std::ofstream(home_.File("config.ini"))
      << "[sys]\nlogLevelTst=4\n[soundcards]\ninput=Test Microphone\nmonitor=No Such Speaker\n";
  EXPECT_EQ(ErrorCode(Call(QStringLiteral("StreamInit"))), kFailed);
  EXPECT_NE(Log().find("Test stream error: Playback sound device name error."), std::string::npos) << Log();
  // Start on closed streams answers and plays nothing.
  EXPECT_EQ(Call(QStringLiteral("Start")).type(), QDBusMessage::ReplyMessage);
}

TEST_F(TestServerTest, EndsAboutFiveSecondsAfterItsLastClientLeftButNotWhileCalledWithin) {
  // The server notes each start of its countdown in its log; counting the notes tells when it
  // has seen a client leave, however slowly the machine runs.
  const auto countdowns = [&] {
    const std::string log = Log();
    size_t count = 0;
    for (size_t at = log.find("No client left"); at != std::string::npos; at = log.find("No client left", at + 1))
      ++count;
    return count;
  };
  QDBusConnection first = testing::OpenBusConnection();
  ASSERT_EQ(CallFrom(first, QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  const int pid = ServerPid();
  ASSERT_GT(pid, 0);
  const size_t before = countdowns();
  testing::CloseBusConnection(first);
  ASSERT_TRUE(testing::WaitUntil([&] { return countdowns() > before; }, 20000)) << Log();

  // Within the countdown another client calls: the server lives on for it, well past the
  // countdown's end. Load only delays an end, so it cannot fail a sound server here.
  const auto counting = std::chrono::steady_clock::now();
  QDBusConnection second = testing::OpenBusConnection();
  ASSERT_EQ(CallFrom(second, QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(ServerPid(), pid);
  std::this_thread::sleep_until(counting + 7s);
  EXPECT_TRUE(ProcessAlive(pid));

  // Once its last client has left it ends: never sooner than its countdown allows (the timer
  // may fire a little early), and within a deadline that only a hung server misses. The
  // fixture's own connection never called.
  const auto left = std::chrono::steady_clock::now();
  testing::CloseBusConnection(second);
  ASSERT_TRUE(WaitGone(pid, 30000));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - left).count();
  EXPECT_GT(seconds, 4.0);
}

TEST_F(TestServerTest, ASecondInstanceEndsWith1152) {
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  // The process returns 1152; a Linux exit status keeps its low eight bits.
  EXPECT_EQ(RunProgram(TestServerProgram(), {}, home_.Path()), 1152 & 0xFF);
  EXPECT_GT(ServerPid(), 0);
}

TEST_F(TestServerTest, WithoutASessionBusItEndsWithMinusOne) {
  const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home_.File("no-bus")).c_str(), 1);
  const int code = RunProgram(TestServerProgram(), {}, home_.Path());
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  EXPECT_EQ(code, 255);  // -1 to the shell
}

TEST_F(TestServerTest, KillModeEndsTheRunningInstanceAndNothingElse) {
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  const int pid = ServerPid();
  // A process whose command line names the program, but which runs another program.
  std::string script = "sleep 30; : " + TestServerProgram() + " /kill";
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), script.data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t group;
  posix_spawnattr_init(&group);
  posix_spawnattr_setflags(&group, POSIX_SPAWN_SETPGROUP);
  pid_t bystander = 0;
  ASSERT_EQ(posix_spawnp(&bystander, "sh", &quiet, &group, argv, environ), 0);
  posix_spawn_file_actions_destroy(&quiet);
  posix_spawnattr_destroy(&group);

  EXPECT_EQ(RunProgram(TestServerProgram(), {"/kill"}, home_.Path()), 0);
  EXPECT_TRUE(WaitGone(pid, 20000));
  EXPECT_TRUE(ProcessAlive(bystander));
  ::kill(-bystander, SIGKILL);
  ::waitpid(bystander, nullptr, 0);
  // The next call starts a fresh server.
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  EXPECT_NE(ServerPid(), pid);
}

}  // namespace
}  // namespace vocilex::e2e

// The editor windows of VocilexTstSrv as the GUI opens them over the bus, on a private X
// server that the bus hands to the activated server through its activation environment.
#include <signal.h>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "service/dbus/bus_names.h"
#include "service/dbus/testing/bus_test_support.h"
#include "service/e2e/service_fixture.h"
#include "testserver/dbus/client_lifetime.h"
#include "testserver/dbus/test_stream_names.h"
#include "testserver/e2e/test_server_fixture.h"
#include "testserver/testing/command_output.h"
#include "testserver/testing/xvfb_display.h"

namespace vocilex::e2e {
namespace {

using namespace std::chrono_literals;

std::string Fixture(const char* kind) { return std::string(TSTSRV_FIXTURE_DIR) + "/tstsrv_fixture_" + kind + ".so"; }
QVariant Kind(unsigned kind) { return QVariant::fromValue(static_cast<ushort>(kind)); }

std::string Shell(const std::string& command) { return testing::CommandOutput(command); }

// The first window whose title matches, waiting for it; empty when none appears.
std::string WaitForWindow(const std::string& title, int timeoutMs = 5000) {
  for (int waited = 0; waited < timeoutMs; waited += 100) {
    const std::string found = Shell("xdotool search --name '" + title + "' 2>/dev/null | head -1");
    if (!found.empty()) return found;
    std::this_thread::sleep_for(100ms);
  }
  return {};
}

class TestServerGuiTest : public TestServerTest {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<testing::XvfbDisplay>();
    ASSERT_FALSE(xvfb_->Name().empty()) << "Xvfb did not start";
    TestServerTest::SetUp();
    SetActivationVariable(QStringLiteral("DISPLAY"), QString::fromStdString(xvfb_->Name()));
  }
  void TearDown() override {
    TestServerTest::TearDown();
    xvfb_.reset();
  }
  QDBusPendingCall CallAsync(const QString& method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kTestServerBusName), QLatin1String(kTestStreamObjectPath),
                                       QLatin1String(kTestStreamInterface), method);
    call.setArguments(arguments);
    return client_.asyncCall(call, 20000);
  }

  // VeLoad of a fixture plug-in as a kind; the load result.
  uint LoadFixture(unsigned kind, const char* fixture) {
    return Call(QStringLiteral("VeLoad"), {Kind(kind), QString::fromStdString(Fixture(fixture))})
        .arguments()
        .value(0)
        .toUInt();
  }

  std::unique_ptr<testing::XvfbDisplay> xvfb_;
};

TEST_F(TestServerGuiTest, APanelSliderMovedByTheUserChangesTheParameterAndMarksTheEffectChanged) {
  ASSERT_EQ(LoadFixture(1, "panel"), 0u) << Log();
  ASSERT_EQ(Call(QStringLiteral("VeShowConfig"), {Kind(1), QVariant::fromValue(0u)}).type(), QDBusMessage::ReplyMessage)
      << Log();
  const uint window = Call(QStringLiteral("VeCfgHWND"), {Kind(1)}).arguments().value(0).toUInt();
  ASSERT_NE(window, 0u);
  const std::string id = std::to_string(window);
  // The dialog is a real X11 window of that id.
  EXPECT_NE(Shell("xdotool getwindowname " + id), "");
  EXPECT_EQ(Doubles(Call(QStringLiteral("VeGetParams"), {Kind(1)})), (std::vector<double>{0.25, 0.5, 0.75}));

  // A click on the first slider's track, near its right end.
  const std::string width = Shell("xdotool getwindowgeometry --shell " + id + " | sed -n 's/^WIDTH=//p'");
  ASSERT_FALSE(width.empty());
  Shell("xdotool mousemove --window " + id + " " + std::to_string(std::stoi(width) - 40) + " 30 click 1");
  ASSERT_TRUE(testing::WaitUntil([&] { return Doubles(Call(QStringLiteral("VeGetParams"), {Kind(1)})).at(0) > 0.25; }))
      << Log();
  ASSERT_TRUE(
      testing::WaitUntil([&] { return Call(QStringLiteral("VeIsChanged"), {Kind(1)}).arguments().value(0).toBool(); }));

  // Unloading closes the dialog.
  ASSERT_EQ(Call(QStringLiteral("VeUnLoad"), {Kind(1)}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Call(QStringLiteral("VeCfgHWND"), {Kind(1)}).arguments().value(0).toUInt(), 0u);
  EXPECT_EQ(Shell("xdotool getwindowname " + id + " 2>/dev/null"), "");
}

TEST_F(TestServerGuiTest, APluginEditorOpensAsAChildOfTheDialog) {
  ASSERT_EQ(LoadFixture(0, "editor"), 0u);
  ASSERT_EQ(Call(QStringLiteral("VeShowConfig"), {Kind(0), QVariant::fromValue(0u)}).type(),
            QDBusMessage::ReplyMessage);
  const uint window = Call(QStringLiteral("VeCfgHWND"), {Kind(0)}).arguments().value(0).toUInt();
  ASSERT_NE(window, 0u);
  const std::string editor = WaitForWindow("^FixtureEditor$");
  ASSERT_FALSE(editor.empty());
  // A click into the plug-in's own window reaches the plug-in, which reports it as automation.
  Shell("xdotool mousemove --window " + editor + " 100 60 click 1");
  ASSERT_TRUE(testing::WaitUntil(
      [&] { return Call(QStringLiteral("VeIsChanged"), {Kind(0)}).arguments().value(0).toBool(); }, 3000));
  EXPECT_EQ(Doubles(Call(QStringLiteral("VeGetParams"), {Kind(0)})).at(0), 1.0);
}

TEST_F(TestServerGuiTest, APluginWithoutParametersShowsItsWarningBox) {
  ASSERT_EQ(LoadFixture(2, "no_params"), 0u);
  QDBusPendingCall shown = CallAsync(QStringLiteral("VeShowConfig"), {Kind(2), QVariant::fromValue(0u)});
  const std::string box = WaitForWindow("^Tstsrv_fixture_no_params$");
  ASSERT_FALSE(box.empty()) << Log();
  EXPECT_NE(Log().find("Effect has no configurable parameters."), std::string::npos);
  Shell("xdotool key --window " + box + " Return");
  shown.waitForFinished();
  EXPECT_FALSE(shown.isError());
  EXPECT_EQ(Call(QStringLiteral("VeCfgHWND"), {Kind(2)}).arguments().value(0).toUInt(), 0u);
}

TEST_F(TestServerGuiTest, CallsThatArriveWhileTheLoadFaultBoxIsOpenAreAnsweredAndLeaveTheSlotEmpty) {
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  const int pid = ServerPid();
  // The plug-in faults in effOpen: its load shows the fault box and waits for the user.
  QDBusPendingCall load = CallAsync(QStringLiteral("VeLoad"), {Kind(2), QString::fromLatin1(VST_FAULT_OPEN_FIXTURE)});
  const std::string box = WaitForWindow("^Vocilex$");
  ASSERT_FALSE(box.empty()) << Log();
  // While the box is up: the server answers, and an unload of the same kind is taken.
  QDBusPendingCall unload = CallAsync(QStringLiteral("VeUnLoad"), {Kind(2)});
  const QDBusMessage open = Call(QStringLiteral("IsOpen"));
  EXPECT_EQ(open.type(), QDBusMessage::ReplyMessage) << open.errorMessage().toStdString();
  Shell("xdotool key --window " + box + " Return");
  load.waitForFinished();
  unload.waitForFinished();
  ASSERT_FALSE(load.isError()) << load.error().message().toStdString();
  EXPECT_EQ(load.reply().arguments().value(0).toUInt(), 5u);
  EXPECT_FALSE(unload.isError()) << unload.error().message().toStdString();
  EXPECT_TRUE(Doubles(Call(QStringLiteral("VeGetParams"), {Kind(2)})).empty());
  EXPECT_EQ(ServerPid(), pid);

  // A working plug-in loads after it; SIGTERM ends the server even while a box is up.
  ASSERT_EQ(LoadFixture(2, "panel"), 0u);
  EXPECT_EQ(Doubles(Call(QStringLiteral("VeGetParams"), {Kind(2)})).size(), 3u);
  QDBusPendingCall again = CallAsync(QStringLiteral("VeLoad"), {Kind(1), QString::fromLatin1(VST_FAULT_OPEN_FIXTURE)});
  ASSERT_FALSE(WaitForWindow("^Vocilex$").empty());
  ::kill(pid, SIGTERM);
  EXPECT_TRUE(WaitGone(pid, 20000));
}

TEST_F(TestServerGuiTest, EveryLoadFaultShowsItsBoxInTheProgramsDarkLook) {
  // As the effect editor does it: the same plug-in chosen again after its fault, in one server;
  // one that faults in its library's constructors and one that faults when it is opened.
  const char* const faulty[] = {VST_FAULT_CONSTRUCTOR_FIXTURE, VST_FAULT_CONSTRUCTOR_FIXTURE, VST_FAULT_OPEN_FIXTURE,
                                VST_FAULT_OPEN_FIXTURE};
  for (int attempt = 1; attempt <= 4; ++attempt) {
    ASSERT_EQ(Call(QStringLiteral("VeUnLoad"), {Kind(0)}).type(), QDBusMessage::ReplyMessage);
    QDBusPendingCall load =
        CallAsync(QStringLiteral("VeLoad"), {Kind(0), QString::fromLatin1(faulty[attempt - 1])});
    // The box's average colour: the dark window background, not a light desktop theme.
    std::string box;
    int red = -1, green = -1, blue = -1;
    const bool grabbed = testing::WaitUntil([&] {
      box = Shell("xdotool search --onlyvisible --name '^Vocilex$' 2>/dev/null | head -1");
      if (box.empty()) return false;
      const std::string colour = Shell("import -window " + box +
                                       " png:- 2>/dev/null | convert png:- -resize '1x1!' -format "
                                       "'%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: 2>/dev/null");
      return std::sscanf(colour.c_str(), "%d %d %d", &red, &green, &blue) == 3;
    });
    ASSERT_TRUE(grabbed) << "attempt " << attempt << "\n" << Log();
    EXPECT_LT(std::max({red, green, blue}), 90) << "attempt " << attempt << ": " << red << " " << green << " " << blue;
    if (const char* folder = std::getenv("VOCILEX_SCREENSHOT_DIR"); folder != nullptr && attempt == 1) {
      Shell("import -window " + box + " '" + folder + "/testserver-fault-box.png'");
    }
    // Its button closes it; clicked again while the box may not take the click yet.
    auto nextClick = std::chrono::steady_clock::now();
    ASSERT_TRUE(testing::WaitUntil([&] {
      if (load.isFinished()) return true;
      if (std::chrono::steady_clock::now() >= nextClick) {
        testing::ClickMessageBoxButton(box);
        nextClick = std::chrono::steady_clock::now() + 1s;
      }
      return false;
    })) << "attempt " << attempt << "\n" << Log();
    ASSERT_FALSE(load.isError()) << load.error().message().toStdString() << "\n" << Log();
    EXPECT_EQ(load.reply().arguments().value(0).toUInt(), 5u);
  }
  const std::string log = Log();
  size_t faults = 0;
  for (size_t at = log.find("Unhandled exeption. Access violation"); at != std::string::npos;
       at = log.find("Unhandled exeption. Access violation", at + 1)) {
    ++faults;
  }
  EXPECT_EQ(faults, 4u) << log;
}

TEST_F(TestServerGuiTest, AFirstCallThatHoldsABoxOpenKeepsTheServerAlive) {
  ASSERT_EQ(LoadFixture(2, "no_params"), 0u);
  const int pid = ServerPid();
  // A second client whose first call opens a box that the user leaves open for twice the idle
  // delay, counted from the moment the first client went away.
  QDBusConnection second = ::vocilex::testing::OpenBusConnection();
  QDBusMessage show =
      QDBusMessage::createMethodCall(QLatin1String(kTestServerBusName), QLatin1String(kTestStreamObjectPath),
                                     QLatin1String(kTestStreamInterface), QStringLiteral("VeShowConfig"));
  show.setArguments({Kind(2), QVariant::fromValue(0u)});
  testing::CloseBusConnection(client_);
  const auto idleEnded = std::chrono::steady_clock::now() + 2 * std::chrono::milliseconds(ClientLifetime::kShutdownDelayMs);
  client_ = ::vocilex::testing::OpenBusConnection();
  QDBusPendingCall shown = second.asyncCall(show, 20000);
  const std::string box = WaitForWindow("^Tstsrv_fixture_no_params$");
  ASSERT_FALSE(box.empty()) << Log();
  std::this_thread::sleep_until(idleEnded);
  EXPECT_FALSE(Shell("xdotool search --name '^Tstsrv_fixture_no_params$' 2>/dev/null").empty()) << Log();
  EXPECT_EQ(ServerPid(), pid);
  Shell("xdotool key --window " + box + " Return");
  shown.waitForFinished();
  EXPECT_FALSE(shown.isError()) << shown.error().message().toStdString();
  ::vocilex::testing::CloseBusConnection(second);
}

TEST_F(TestServerGuiTest, AnEditorThatFaultsLeavesTheFaultRecordAndTheNextCallStartsAFreshServer) {
  ASSERT_EQ(LoadFixture(0, "fault_editor"), 0u);
  const int pid = ServerPid();
  QDBusPendingCall shown = CallAsync(QStringLiteral("VeShowConfig"), {Kind(0), QVariant::fromValue(0u)});
  const std::string box = WaitForWindow("^Vocilex$");
  ASSERT_FALSE(box.empty()) << Log();
  Shell("xdotool key --window " + box + " Return");
  shown.waitForFinished();
  EXPECT_TRUE(shown.isError());
  EXPECT_TRUE(WaitGone(pid, 5000));
  EXPECT_TRUE(std::filesystem::exists(home_.File("exceptinfo"))) << Log();
  // The bus notices the dead connection a moment after the process has gone.
  ASSERT_TRUE(testing::WaitUntil([&] { return ServerPid() == 0; }, 5000));
  EXPECT_NE(::vocilex::testing::ReadWholeFile(home_.File("config.ini")).find("crash=1"), std::string::npos);
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  EXPECT_NE(ServerPid(), pid);
}

TEST_F(TestServerGuiTest, APluginThatFaultsWhileProcessingShowsItsBoxAndLeavesTheFaultRecord) {
  ASSERT_EQ(Call(QStringLiteral("StreamInit")).type(), QDBusMessage::ReplyMessage) << Log();
  ASSERT_EQ(Call(QStringLiteral("VeLoad"), {Kind(0), QString::fromLatin1(VST_FAULT_PROCESS_FIXTURE)})
                .arguments()
                .value(0)
                .toUInt(),
            0u);
  const int pid = ServerPid();
  ASSERT_EQ(Call(QStringLiteral("Start")).type(), QDBusMessage::ReplyMessage);
  std::thread speaking([] { PlayTone("test_microphone_feed", 440, 0.3, 3000); });
  // The fault happens on the audio thread; the main thread shows its box.
  const std::string box = WaitForWindow("^Vocilex$", 15000);
  speaking.join();
  ASSERT_FALSE(box.empty()) << Log();
  Shell("xdotool key --window " + box + " Return");
  EXPECT_TRUE(WaitGone(pid, 10000));
  EXPECT_TRUE(std::filesystem::exists(home_.File("exceptinfo"))) << Log();
  // The bus notices the dead connection a moment after the process has gone.
  ASSERT_TRUE(testing::WaitUntil([&] { return ServerPid() == 0; }, 5000));
  const QDBusMessage next = Call(QStringLiteral("IsOpen"));
  ASSERT_EQ(next.type(), QDBusMessage::ReplyMessage)
      << next.errorName().toStdString() << ": " << next.errorMessage().toStdString() << "\n"
      << Log();
  EXPECT_NE(ServerPid(), pid);
}

// The server's boxes speak the language config.ini names, as the GUI whose windows they stand
// over does, whatever the environment the bus starts the server in.
TEST_F(TestServerGuiTest, ItsBoxesSpeakTheConfiguredLanguage) {
  std::ofstream(home_.File("config.ini"))
      << "[sys]\nlogLevelTst=4\nlang=de\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n";
  SetActivationVariable(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
  ASSERT_EQ(LoadFixture(2, "no_params"), 0u);
  QDBusPendingCall shown = CallAsync(QStringLiteral("VeShowConfig"), {Kind(2), QVariant::fromValue(0u)});
  const std::string box = WaitForWindow("^Tstsrv_fixture_no_params$");
  const char* locale = std::getenv("LANG");
  SetActivationVariable(QStringLiteral("LANG"), QString::fromUtf8(locale != nullptr ? locale : "C"));
  ASSERT_FALSE(box.empty()) << Log();
  EXPECT_NE(Log().find("Der Effekt hat keine einstellbaren Parameter."), std::string::npos) << Log();
  Shell("xdotool key --window " + box + " Return");
  shown.waitForFinished();
}

}  // namespace
}  // namespace vocilex::e2e

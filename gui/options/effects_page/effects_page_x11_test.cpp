// The live test of the voice effects page and of the effect editor with a plug-in that faults
// while it loads, on a private X server with a window manager, beside the real effect test
// server: the test server's box about the fault, the windows that wait for it, and where the
// box stands in the window stack.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/testing/in_place_writer.h"
#include "audio/config/ini_config.h"
#include "gui/options/effect_editor/effect_editor.h"
#include "gui/options/effects_page/effects_page.h"
#include "gui/options/sheet/testing/options_test_support.h"
#include "gui/shell/vocilex_server_client.h"
#include "service/dbus/bus_names.h"
#include "testserver/testing/command_output.h"
#include "testserver/testing/xvfb_display.h"

extern char** environ;

namespace vocilex {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutput;
using testing::TurnEvents;
using testing::TurnEventsUntil;

std::string Stage(const std::string& relative) { return std::string(VOCILEX_STAGE_DIR) + "/" + relative; }

// A stacking window manager keeps the order of the windows as a desktop does: a click raises
// the window clicked.
class WindowManager {
 public:
  WindowManager() {
    char program[] = "openbox";
    char* argv[] = {program, nullptr};
    // Its notes about menus and themes are no concern of the tests.
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawnp(&pid_, program, &quiet, nullptr, argv, environ) != 0) pid_ = 0;
    ::posix_spawn_file_actions_destroy(&quiet);
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // The manager has taken the screen.
  static bool Running() {
    return CommandOutput("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
  }

 private:
  pid_t pid_ = 0;
};

class XEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    display_ = std::make_unique<testing::XvfbDisplay>();
    ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
    windowManager_ = std::make_unique<WindowManager>();
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "vocilex-effects-page-x11-test";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
    ASSERT_TRUE(TurnEventsUntil([] { return WindowManager::Running(); }, 20000)) << "openbox did not start";
  }
  void TearDown() override {
    application_.reset();
    windowManager_.reset();
    display_.reset();
  }

 private:
  std::unique_ptr<testing::XvfbDisplay> display_;
  std::unique_ptr<WindowManager> windowManager_;
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const kXEnvironment = ::testing::AddGlobalTestEnvironment(new XEnvironment);

// The client windows bottom to top, as the window manager stacks them.
std::vector<unsigned long> Stacking() {
  const std::string line = CommandOutput("xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null");
  std::vector<unsigned long> windows;
  const size_t start = line.find('#');
  if (start == std::string::npos) return windows;
  std::istringstream ids(line.substr(start + 1));
  for (std::string id; std::getline(ids, id, ',');) windows.push_back(std::stoul(id, nullptr, 16));
  return windows;
}

// True when the window manager stacks `upper` above `lower`.
bool StackedAbove(unsigned long upper, unsigned long lower) {
  const std::vector<unsigned long> order = Stacking();
  const auto up = std::find(order.begin(), order.end(), upper);
  const auto low = std::find(order.begin(), order.end(), lower);
  return up != order.end() && low != order.end() && up > low;
}

// The test server's box: the one window titled "Vocilex"; empty while there is none.
std::string ServerBox() { return CommandOutput("xdotool search --name '^Vocilex$' 2>/dev/null | head -1"); }

// A real click at a point of a widget, through the X server.
void ClickAt(const QWidget& widget, const QPoint& local) {
  const QPoint at = widget.mapToGlobal(local);
  CommandOutput("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
}

// Clicks the server box's button until the box has gone.
bool CloseServerBox(const std::string& box) {
  return TurnEventsUntil(
      [&] {
        if (ServerBox().empty()) return true;
        testing::ClickMessageBoxButton(box);
        TurnEvents(300);
        return false;
      },
      20000);
}

int TestServerPid() {
  const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(kTestServerBusName);
  return pid.isValid() ? static_cast<int>(pid.value()) : 0;
}

class FaultingPlugInTest : public testing::OptionsTest {
 protected:
  FaultingPlugInTest() {
    LoadResStrings();
    // The test server traces every call it takes into its log.
    WriteConfig(
        "[sys]\nwizard=1\nlogLevelTst=4\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n"
        "[monitors]\nmonitorOn=0\n");
    testing::WriteWholeFile(home_.File("voiceeffects.ini"),
                            "[sys]\nnumEffects=1\n[veff_0]\nname=Kaputt\npic=\n"
                            "[veff_0_effect]\nvst=Kaputt\nnumParams=0\n"
                            "[veff_0_filter]\nvst=Lurvane\nnumParams=0\n");
    fs::copy_file(VST_FAULT_OPEN_FIXTURE, GetEffectsFolder() + "Kaputt.so");
    fs::copy_file(Stage("Effects/Lurvane.so"), GetEffectsFolder() + "Lurvane.so");
    fs::copy_file(Stage("Effects/Lurvane.so"), GetFiltersFolder() + "Lurvane.so");
    EXPECT_EQ(QProcess::execute(QString::fromStdString(Stage("VocilexTstSrv")), {"/RegServer"}), 0);
  }
  ~FaultingPlugInTest() override {
    GetServer().TestCloseObject();
    if (const int pid = TestServerPid(); pid > 0) {
      ::kill(pid, SIGKILL);
      TurnEventsUntil([] { return TestServerPid() == 0; });
    }
    QProcess::execute(QString::fromStdString(Stage("VocilexTstSrv")), {"/UnregServer"});
  }

  // How many lines of the test server's log name `what`.
  int ServerLogLines(const std::string& what) const {
    std::istringstream log(testing::ReadWholeFile(home_.File("vcx_tstsrv.log")));
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.find(what) != std::string::npos ? 1 : 0;
    return count;
  }
};

// Test on the voice effects page: while the test server's box about the fault is up, the
// Options window answers (a click puts the effect into a slot) and has said nothing of its own; once
// the box is closed, the page says the plug-in could not be loaded, and the try ends there:
// nothing else is loaded and nothing plays.
TEST_F(FaultingPlugInTest, TestOnTheEffectsPageTriesOnceWhileTheWindowAnswers) {
  COptionsSheet sheet("Options", nullptr, 0);
  auto* page = new CPgEffects(sheet);
  sheet.AddPage(page);
  sheet.move(24, 40);
  sheet.show();
  ASSERT_TRUE(TurnEventsUntil([&] { return GetServer().HasTestObject() && sheet.isActiveWindow(); }, 20000));
  page->List()->setCurrentItem(page->List()->topLevelItem(0));
  ClickAt(*page->TestBox(), page->TestBox()->rect().center());

  std::string box;
  ASSERT_TRUE(TurnEventsUntil([&] { return !(box = ServerBox()).empty(); }, 20000));
  EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
  EXPECT_FALSE(page->EditButton()->isEnabled()) << "the editor would wait for the server";
  EXPECT_FALSE(page->NewButton()->isEnabled());
  ClickAt(*page->TakeButton(0), page->TakeButton(0)->rect().center());
  EXPECT_TRUE(TurnEventsUntil([&] { return page->SlotLabel(0)->text() == QStringLiteral("Kaputt"); }, 20000));
  EXPECT_FALSE(ServerBox().empty()) << "the click was taken while the server's box was up";
  // The click into the Options window leaves the server's box above it.
  EXPECT_TRUE(StackedAbove(std::stoul(box), sheet.winId()));

  ASSERT_TRUE(CloseServerBox(box));
  ASSERT_TRUE(TurnEventsUntil([&] { return seam_.Shown("Error loading VST plug-in"); }, 20000));
  EXPECT_EQ(seam_.texts.size(), 1u);
  EXPECT_FALSE(page->TestBox()->isChecked());
  EXPECT_FALSE(page->Testing());
  EXPECT_TRUE(page->NewButton()->isEnabled());
  // Longer than the plug-ins' settling time, after which a try would play.
  TurnEvents(1500);
  EXPECT_EQ(ServerLogLines("TestEffectStream::Load"), 2) << "one load, traced as it starts and ends";
  EXPECT_EQ(ServerLogLines("TestEffectStream::Start"), 0);
  EXPECT_EQ(ServerLogLines("Lurvane.so"), 0);
}

// The effect editor: a click into the dialog while the test server's box is up leaves the box
// above the dialog, where the user finds it.
TEST_F(FaultingPlugInTest, TheServerBoxStaysAboveTheEffectEditorAfterAClickIntoIt) {
  IniConfig saved;
  IniConfig working;
  saved.LoadAll();
  working.LoadAll();
  VoiceEffectInfo entry;
  CEditEffect dialog(nullptr, true, &entry, &saved, &working, GetServer());
  dialog.move(24, 40);
  dialog.show();
  ASSERT_TRUE(TurnEventsUntil([&] { return dialog.Started(); }, 20000));
  const CEditEffect::KindControls& effects = dialog.Kind(kVstEffect);
  effects.list->setCurrentItem(effects.list->findItems("Kaputt", Qt::MatchExactly).first());
  effects.use->click();
  std::string box;
  ASSERT_TRUE(TurnEventsUntil([&] { return !(box = ServerBox()).empty(); }, 20000));
  // The window manager has placed the box before the click.
  ASSERT_TRUE(TurnEventsUntil([&] { return StackedAbove(std::stoul(box), dialog.winId()); }, 20000));

  ClickAt(*dialog.NameEdit(), dialog.NameEdit()->rect().center());
  ASSERT_TRUE(TurnEventsUntil([&] { return dialog.NameEdit()->hasFocus() && dialog.isActiveWindow(); }, 20000));
  TurnEvents(300);
  EXPECT_TRUE(StackedAbove(std::stoul(box), dialog.winId()));

  ASSERT_TRUE(CloseServerBox(box));
  ASSERT_TRUE(TurnEventsUntil([&] { return !dialog.LoadPending(); }, 20000));
  dialog.reject();
}

}  // namespace
}  // namespace vocilex

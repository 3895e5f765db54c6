// The main window and the real service as a user meets them: a service that is slow to start, a
// service stopped while the user changes the slots, a service killed outright or ended by a
// plug-in fault, and the errors of a service that already ran. The program runs in this process
// (offscreen) beside the private bus and sound server; boxes and menus are answered by the seam.
#include <signal.h>

#include <QDBusConnectionInterface>
#include <QMenu>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/testing/in_place_writer.h"
#include "audio/config/ini_config.h"
#include "gui/common/gui_seam.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_app.h"
#include "service/dbus/bus_names.h"
#include "service/dbus/testing/bus_test_support.h"
#include "service/e2e/service_fixture.h"
#include "service/module/single_instance_lock.h"

namespace vocilex::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using testing::WaitUntil;

// Records every box (answered with OK) and picks menu items by their text.
class AnsweringSeam : public GuiSeam {
 public:
  int ShowMessageBox(WindowHandle, const std::string&, const std::string& text, unsigned) override {
    boxes.push_back(text);
    return mb::kIdOk;
  }
  bool OpenUrl(const QUrl&) override { return true; }
  int RunPopupMenu(QMenu& menu, const QPoint&) override {
    if (menuAnswers.empty()) return 0;
    const QString wanted = QString::fromStdString(menuAnswers.front());
    menuAnswers.pop_front();
    for (const QAction* action : menu.actions()) {
      if (action->text() == wanted) return action->data().toInt();
    }
    ADD_FAILURE() << "no menu item " << wanted.toStdString();
    return 0;
  }
  bool Shown(const std::string& part) const {
    for (const std::string& box : boxes) {
      if (box.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> boxes;
  std::deque<std::string> menuAnswers;
};

class ServiceConnectionTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    std::filesystem::copy(std::string(VOCILEX_STAGE_DIR) + "/skins", home_.File("skins"),
                          std::filesystem::copy_options::recursive);
    WriteToneWav(home_.File("backsounds/Rain.wav"), 300, 0.2, 1000);
    WriteToneWav(home_.File("backsounds/Wind.wav"), 500, 0.2, 1000);
    WriteProgramConfig("Deep", "");
    testing::WriteWholeFile(home_.File("voiceeffects.ini"),
                            "[sys]\nnumEffects=2\n[veff_0]\nname=Deep\n[veff_1]\nname=High\n");
    setenv("VOCILEX_HOME", home_.Path().c_str(), 1);
    InstallGuiSeam(&seam_);
  }
  void TearDown() override {
    InstallGuiSeam(nullptr);
    unsetenv("VOCILEX_HOME");
    if (HasFailure()) std::printf("--- vcx_cli.log\n%s\n", testing::ReadWholeFile(home_.File("vcx_cli.log")).c_str());
    ServiceTest::TearDown();
  }

  // The first effect slot holds `effect`, the first background slot Rain.
  void WriteProgramConfig(const std::string& effect, const std::string& extra) {
    testing::WriteWholeFile(home_.File("config.ini"),
                            "[sys]\nwizard=1\nlang=en\nlogLevelSrv=4\nlogLevelCli=4\n"
                            "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n[monitors]\nmonitorOn=0\n"
                            "[effects]\neff_0=" +
                                effect + "\n[sound_0]\nfile=Rain.wav\ndescr=Rain\nvolume=100\n" + extra);
  }

  bool ServiceRuns() { return client_.interface()->isServiceRegistered(QLatin1String(kServerBusName)).value(); }
  // Kills the service outright; its process id, 0 when no service ran.
  int KillService() {
    const int pid = ServicePid();
    if (pid > 0) ::kill(pid, SIGKILL);
    return pid;
  }
  static bool Connected(CVocilexDlg& window) { return window.Controls().record->isEnabled(); }

  // Runs the program; `run` gets the main window as soon as it is on the screen.
  void RunProgram(const std::function<void(CVocilexDlg&)>& run) {
    StartupHooks hooks;
    hooks.wizard = [](IniConfig&) { return true; };
    hooks.runWindow = [&](CVocilexDlg& window) {
      run(window);
      window.OnExit();
    };
    EXPECT_EQ(RunVocilex({}, hooks), 0);
  }
  // The same once the window is connected to the service.
  void RunConnected(const std::function<void(CVocilexDlg&)>& run) {
    RunProgram([&](CVocilexDlg& window) {
      const bool connected = WaitUntil([&] { return Connected(window); }, 30000);
      ASSERT_TRUE(connected);
      run(window);
    });
  }

  // The test microphone's tone reaches the virtual microphone before the deadline.
  static bool VoiceHeardBy(Clock::time_point deadline) {
    while (Clock::now() < deadline) {
      if (SteadyAmplitude(RecordVirtualMicrophoneWhilePlaying(440, 0.3, 400, 400), 440) > 0.02) return true;
    }
    return false;
  }

  AnsweringSeam seam_;
};

// A start takes as long as the service needs; the window shows and runs meanwhile.
TEST_F(ServiceConnectionTest, ASlowStartIsWaitedForWhileTheWindowRuns) {
  // A service that is just ending still holds the single-instance lock: the new one waits for it.
  auto lock = std::make_unique<SingleInstanceLock>();
  ASSERT_EQ(lock->Take(SingleInstanceLock::DefaultPath()), SingleInstanceLock::Result::kTaken);
  RunProgram([&](CVocilexDlg& window) {
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(Connected(window));
    // 4 s of the window's own events go by before the service can claim its name; a window
    // that waited for the start would only get here once the start had failed.
    WaitUntil([] { return false; }, 4000);
    lock.reset();
    EXPECT_TRUE(WaitUntil([&] { return Connected(window); }, 30000));
  });
  EXPECT_TRUE(seam_.boxes.empty()) << seam_.boxes.front();
}

// What the user changes while the service is stopped is in config.ini when it comes back, and
// a stopped service is not started behind the user's back.
TEST_F(ServiceConnectionTest, ChangesWhileTheServiceIsStoppedAreKept) {
  RunConnected([&](CVocilexDlg& window) {
    ASSERT_TRUE(StopService());
    ASSERT_TRUE(WaitUntil([&] { return !Connected(window); }, 5000));
    // The window has seen the stop, and took it for one.
    EXPECT_EQ(testing::ReadWholeFile(home_.File("vcx_cli.log")).find("starting it again"), std::string::npos);
    MainWindowControls& c = window.Controls();
    seam_.menuAnswers = {"Wind", "High"};
    emit c.soundConfigs[0]->clicked();
    window.OnSliderMoved(0, SliderPosition(30, c.soundSliders[0]->IsVertical()));
    emit c.effectConfigs[1]->clicked();
    EXPECT_EQ(c.soundRadios[0]->Caption().toStdString(), "Wind");
    EXPECT_EQ(c.effectRadios[1]->Caption().toStdString(), "High");
    EXPECT_FALSE(ServiceRuns());

    EXPECT_EQ(Call("IsOpen").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(WaitUntil([&] { return Connected(window); }, 30000));
    EXPECT_EQ(c.soundRadios[0]->Caption().toStdString(), "Wind");
  });
  IniConfig config;
  config.LoadAll();
  EXPECT_EQ(config.backSounds[0].file, "Wind.wav");
  EXPECT_EQ(config.backSounds[0].descr, "Wind");
  EXPECT_EQ(config.backSounds[0].volume, 30);
  EXPECT_EQ(config.effectNames[1], "High");
  EXPECT_TRUE(seam_.boxes.empty()) << seam_.boxes.front();
  // Each wrapper's calls are logged under its own name, failed ones with their code.
  const std::string log = testing::ReadWholeFile(home_.File("vcx_cli.log"));
  for (const char* line : {"CVocilexServer::BackSelect(): 0x80004005", "CVocilexServer::BackSetVolume(): 0x80004005",
                           "CVocilexServer::EffectSelect(): 0x80004005", "CVocilexServer::CliStart(): 0x0"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

// A service killed outright comes back by itself, and the voice with it.
TEST_F(ServiceConnectionTest, AKilledServiceIsStartedAgain) {
  RunConnected([&](CVocilexDlg& window) {
    ASSERT_TRUE(VoiceHeardBy(Clock::now() + std::chrono::seconds(20)));
    const Clock::time_point killed = Clock::now();
    const int first = KillService();
    ASSERT_GT(first, 0);
    const bool restarted = WaitUntil(
        [&] {
          const int pid = ServicePid();
          return pid > 0 && pid != first;
        },
        30000);
    ASSERT_TRUE(restarted);
    const double named = std::chrono::duration<double>(Clock::now() - killed).count();
    const bool heard = VoiceHeardBy(killed + std::chrono::seconds(30));
    const double seconds = std::chrono::duration<double>(Clock::now() - killed).count();
    std::printf(
        "the service owned its name again %.2f s after the kill, the voice was heard again by %.2f s "
        "(probes of 0.4 s)\n",
        named, seconds);
    EXPECT_TRUE(heard);
    EXPECT_TRUE(WaitUntil([&] { return Connected(window); }, 10000));
  });
  EXPECT_TRUE(seam_.boxes.empty()) << seam_.boxes.front();
}

// A service that keeps dying is started again a few times, then left alone with one message; a
// start that fails says so once as well.
TEST_F(ServiceConnectionTest, AServiceThatCannotComeBackIsReportedOnce) {
  const std::string failed = "The voice service ended unexpectedly and could not be started again.";
  RunConnected([&](CVocilexDlg&) {
    auto killAndWaitForTheNext = [&] {
      const int pid = KillService();
      return pid > 0 && WaitUntil(
                            [&] {
                              const int next = ServicePid();
                              return next > 0 && next != pid;
                            },
                            30000);
    };
    for (int restart = 0; restart < 3; ++restart) ASSERT_TRUE(killAndWaitForTheNext()) << restart;
    ASSERT_GT(KillService(), 0);
    ASSERT_TRUE(WaitUntil([&] { return !seam_.boxes.empty(); }, 10000));
    EXPECT_FALSE(ServiceRuns());
  });
  ASSERT_EQ(seam_.boxes.size(), 1u);
  EXPECT_EQ(seam_.boxes[0].rfind(failed, 0), 0u) << seam_.boxes[0];

  // The next run: the service's lock is held while it is started again, so the start fails.
  seam_.boxes.clear();
  RunConnected([&](CVocilexDlg&) {
    ASSERT_GT(KillService(), 0);
    // The lock is free once the killed process is gone (the window has not heard of it yet).
    SingleInstanceLock lock;
    ASSERT_TRUE(
        Eventually([&] { return lock.Take(SingleInstanceLock::DefaultPath()) == SingleInstanceLock::Result::kTaken; },
                   std::chrono::seconds(10)));
    EXPECT_TRUE(WaitUntil([&] { return !seam_.boxes.empty(); }, 30000));
  });
  ASSERT_EQ(seam_.boxes.size(), 1u);
  EXPECT_EQ(seam_.boxes[0].rfind(failed, 0), 0u) << seam_.boxes[0];
}

// Another program rewrites config.ini in place and has stopped before [emotics] when the user
// clicks a voice effect: the sections it has not written yet are kept.
TEST_F(ServiceConnectionTest, AClickOnAnEffectWhileAnotherProgramWritesTheSettingsKeepsThem) {
  WriteProgramConfig("Deep", "[emotics]\nnum=1\nfile_0=dog.wav\nname_0=dog\n[Shortcuts]\nStop=Ctrl+F12\n");
  RunConnected([&](CVocilexDlg& window) {
    const std::string now = testing::ReadWholeFile(home_.File("config.ini"));
    ASSERT_NE(now.find("[emotics]"), std::string::npos) << now;
    testing::InPlaceWriter writer(home_.File("config.ini"), now, "[emotics]");
    emit window.Controls().effectRadios[0]->clicked();
    const std::string saved = testing::ReadWholeFile(home_.File("config.ini"));
    EXPECT_NE(saved.find("activeEffect=0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[emotics]\nnum=1\nfile_0=dog.wav\nname_0=dog\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[Shortcuts]\nStop=Ctrl+F12\n"), std::string::npos) << saved;
  });
}

// A plug-in fault ends the service: the effect is switched off and the service comes back,
// without a box.
TEST_F(ServiceConnectionTest, APlugInFaultSwitchesTheEffectOffQuietly) {
  InstallEffect(VST_FAULT_PROCESS_FIXTURE, "Crash");
  testing::WriteWholeFile(home_.File("voiceeffects.ini"),
                          "[sys]\nnumEffects=1\n[veff_0]\nname=Crash\n[veff_0_effect]\nvst=Crash\nnumParams=0\n");
  WriteProgramConfig("Crash", "");
  RunConnected([&](CVocilexDlg& window) {
    const int first = ServicePid();
    window.OnBnClickedEffect(0);
    EXPECT_TRUE(WaitUntil(
        [&] {
          const int pid = ServicePid();
          return pid > 0 && pid != first && Connected(window);
        },
        30000));
    EXPECT_EQ(window.SelectedEffect(), -1);
  });
  IniConfig config;
  config.LoadAll();
  EXPECT_EQ(config.activeEffect, -1);
  EXPECT_FALSE(config.IsCrashFlagSet());
  EXPECT_TRUE(seam_.boxes.empty()) << seam_.boxes.front();
}

// The errors a running service collected are shown once the window is on the screen.
TEST_F(ServiceConnectionTest, ErrorsOfARunningServiceShowAfterTheWindow) {
  WriteProgramConfig("Deep", "[sound_1]\nfile=Missing.wav\ndescr=Missing\n");
  ASSERT_EQ(Call("IsOpen").type(), QDBusMessage::ReplyMessage);
  RunProgram([&](CVocilexDlg& window) {
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(seam_.boxes.empty()) << seam_.boxes.front();
    EXPECT_TRUE(WaitUntil([&] { return !seam_.boxes.empty(); }, 5000));
  });
  ASSERT_EQ(seam_.boxes.size(), 1u);
  EXPECT_NE(seam_.boxes[0].find("Missing"), std::string::npos) << seam_.boxes[0];
}

}  // namespace
}  // namespace vocilex::e2e

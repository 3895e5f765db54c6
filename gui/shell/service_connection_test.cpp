// The main window and the real service as a user meets them: a service that is slow to start, a
// service stopped while the user changes the slots, a service killed outright or ended by a
// plug-in fault, one that keeps dying, the errors of a service that already ran, and a second
// program folder on the same bus, also while the first folder's service still runs. The program
// runs in this process (offscreen) beside the private bus and sound server, boxes and menus
// answered by the seam; where the program's own folder matters, the staged program runs.
#include <signal.h>

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/testing/in_place_writer.h"
#include "audio/config/ini_config.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_app.h"
#include "gui/shell/vocilex_server_client.h"
#include "gui/testing/answering_seam.h"
#include "gui/testing/window_on_service_test.h"
#include "service/dbus/bus_names.h"
#include "service/dbus/testing/bus_test_support.h"
#include "service/e2e/process_scan.h"
#include "service/e2e/service_fixture.h"
#include "service/module/single_instance_lock.h"

namespace vocilex::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using testing::WaitUntil;

constexpr char kPostponedText[] =
    "The voice service ended unexpectedly again and again. The next try to start it is postponed: Vocilex tries "
    "again once a minute.\nYou can start it at once with \"Restart service\" in \"Options > General\".";

class ServiceConnectionTest : public WindowOnServiceTest {
 protected:
  void SetUp() override {
    WindowOnServiceTest::SetUp();
    WriteToneWav(home_.File("backsounds/Rain.wav"), 300, 0.2, 1000);
    WriteToneWav(home_.File("backsounds/Wind.wav"), 500, 0.2, 1000);
    WriteProgramConfig("Deep", "");
    testing::WriteWholeFile(home_.File("voiceeffects.ini"),
                            "[sys]\nnumEffects=2\n[veff_0]\nname=Deep\n[veff_1]\nname=High\n");
    UseProgramFolder();
  }

  // The first effect slot holds `effect`, the first background slot Rain.
  void WriteProgramConfig(const std::string& effect, const std::string& extra) {
    testing::WriteWholeFile(home_.File("config.ini"), ProgramConfig("", "[effects]\neff_0=" + effect +
                                                                            "\n[sound_0]\nfile=Rain.wav\n"
                                                                            "descr=Rain\nvolume=100\n" +
                                                                            extra));
  }
  static std::string ProgramConfig(const std::string& sys, const std::string& rest) {
    return "[sys]\nwizard=1\nlang=en\nlogLevelSrv=4\nlogLevelCli=4\n" + sys +
           "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n[monitors]\nmonitorOn=0\n" + rest;
  }

  bool ServiceRuns() { return client_.interface()->isServiceRegistered(QLatin1String(kServerBusName)).value(); }
  // Kills the service outright; its process id, 0 when no service ran.
  int KillService() {
    const int pid = ServicePid();
    if (pid > 0) ::kill(pid, SIGKILL);
    return pid;
  }

  // The live processes the bus daemon has forked: each start it was asked for begins as one.
  std::set<int> ActivationProcesses() {
    std::set<int> found;
    const QDBusReply<uint> daemon = client_.interface()->servicePid(QStringLiteral("org.freedesktop.DBus"));
    if (!daemon.isValid()) {
      ADD_FAILURE() << "the bus daemon's process: " << daemon.error().message().toStdString();
      return found;
    }
    for (pid_t child : ChildProcesses(static_cast<pid_t>(daemon.value()))) found.insert(child);
    return found;
  }

  // Whether a service on this test's folder was started since `before` was taken, as far as the
  // window has asked for one by now. A start it asked for is under way once a later call on its
  // connection has been answered (the bus daemon starts the program before it reads the next
  // message); something the bus started runs its program a moment later, and it may also be what
  // another program asked for.
  bool AServiceWasStartedSince(const std::set<int>& before) {
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QLatin1String(kServerBusName));
    std::vector<int> started;
    for (int process : ActivationProcesses()) {
      if (!before.contains(process)) started.push_back(process);
    }
    if (!started.empty()) WaitUntil([&] { return !ServiceProcesses().empty(); }, 10000);
    return !ServiceProcesses().empty();
  }

  // The processes that run the service program on this test's program folder (which the window
  // names without the trailing "/").
  std::vector<pid_t> ServiceProcesses() {
    std::string folder = home_.Path();
    while (folder.ends_with('/')) folder.pop_back();
    return ProcessesWithEnvironment({"VocilexServer"}, "VOCILEX_HOME=" + folder);
  }

  // Kills the service until the window stops starting it again and says so; false when a
  // restart did not come or the box did not appear.
  bool KillIntoTheRestartLimit() {
    for (int restart = 0; restart < 3; ++restart) {
      const int pid = KillService();
      const bool next = pid > 0 && WaitUntil(
                                       [&] {
                                         const int now = ServicePid();
                                         return now > 0 && now != pid;
                                       },
                                       30000);
      if (!next) {
        ADD_FAILURE() << "no restart after kill " << restart + 1;
        return false;
      }
    }
    return KillService() > 0 && WaitUntil([&] { return !seam_.texts.empty(); }, 10000);
  }

  // A program folder of its own whose background sound (880 Hz) plays.
  static void MakeSecondFolder(testing::TempFolder& second) {
    std::filesystem::copy(std::string(VOCILEX_STAGE_DIR) + "/skins", second.File("skins"),
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(second.File("backsounds"));
    WriteToneWav(second.File("backsounds/Hum.wav"), 880, 0.3, 10000);
    testing::WriteWholeFile(second.File("config.ini"),
                            ProgramConfig("activeBackSound=0\n", "[sound_0]\nfile=Hum.wav\ndescr=Hum\nvolume=100\n"));
    testing::WriteWholeFile(second.File("voiceeffects.ini"), "[sys]\nnumEffects=0\n");
  }

  // The test microphone's tone reaches the virtual microphone before the deadline.
  static bool VoiceHeardBy(Clock::time_point deadline) { return HeardBy(440, deadline); }
  // The virtual microphone carries a tone of the frequency before the deadline, while the test
  // microphone hears a 440 Hz voice.
  static bool HeardBy(double frequency, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
      if (SteadyAmplitude(RecordVirtualMicrophoneWhilePlaying(440, 0.3, 400, 400), frequency) > 0.02) return true;
    }
    return false;
  }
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
  EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
}

// What the user changes while the service is stopped is in config.ini when it comes back, and
// a stopped service is not started behind the user's back.
TEST_F(ServiceConnectionTest, ChangesWhileTheServiceIsStoppedAreKept) {
  RunConnected([&](CVocilexDlg& window) {
    const std::set<int> before = ActivationProcesses();
    ASSERT_TRUE(StopService());
    ASSERT_TRUE(WaitUntil([&] { return !Connected(window); }, 5000));
    // The window has seen the stop and took it for one: it asked the bus for no new service.
    EXPECT_FALSE(AServiceWasStartedSince(before)) << "a service was started";
    MainWindowControls& c = window.Controls();
    seam_.menuItems = {"Wind", "High"};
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
  EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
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
  EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
}

// A service that keeps dying is started again a few times, then one box says that the next
// try is postponed; a start that fails says so once as well. The boxes speak the configured
// language and leave out what the bus says about the service's exit (it is in the log).
TEST_F(ServiceConnectionTest, AServiceThatCannotComeBackIsReportedOnce) {
  RunConnected([&](CVocilexDlg&) {
    ASSERT_TRUE(KillIntoTheRestartLimit());
    EXPECT_FALSE(ServiceRuns());
  });
  ASSERT_EQ(seam_.texts.size(), 1u);
  EXPECT_EQ(seam_.texts[0], kPostponedText);

  // The next runs: the service's lock is held while it is started again, so the start fails.
  const struct {
    const char* lang;
    const char* locale;
    const char* text;
  } cases[] = {
      {"en", "de_DE.UTF-8",
       "The voice service ended unexpectedly and could not be started again.\nYou can start it with \"Restart "
       "service\" in \"Options > General\"."},
      {"de", "de_DE.UTF-8",
       "Der Stimmdienst wurde unerwartet beendet und konnte nicht wieder gestartet werden.\nSie können ihn mit "
       "\"Dienst neu starten\" unter \"Optionen > Allgemein\" starten."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    std::string config = ProgramConfig("", "[effects]\neff_0=Deep\n");
    config.replace(config.find("lang=en"), 7, std::string("lang=") + c.lang);
    testing::WriteWholeFile(home_.File("config.ini"), config);
    setenv("LANGUAGE", c.locale, 1);
    setenv("LANG", c.locale, 1);
    seam_.texts.clear();
    RunConnected([&](CVocilexDlg&) {
      ASSERT_GT(KillService(), 0);
      // The lock is free once the killed process is gone (the window has not heard of it yet).
      SingleInstanceLock lock;
      ASSERT_TRUE(
          Eventually([&] { return lock.Take(SingleInstanceLock::DefaultPath()) == SingleInstanceLock::Result::kTaken; },
                     std::chrono::seconds(10)));
      EXPECT_TRUE(WaitUntil([&] { return !seam_.texts.empty(); }, 30000));
    });
    unsetenv("LANGUAGE");
    unsetenv("LANG");
    ASSERT_EQ(seam_.texts.size(), 1u);
    EXPECT_EQ(seam_.texts[0], c.text);
  }
}

// Past the restart limit the service is started once a minute however often it ends, the box
// that says so goes once the voice is back, and the log says it once. The test drives the
// window's minute timers instead of waiting for them.
TEST_F(ServiceConnectionTest, PastTheRestartLimitTheServiceIsStartedOnceAMinute) {
  RunConnected([&](CVocilexDlg& window) {
    ASSERT_TRUE(KillIntoTheRestartLimit());
    ASSERT_EQ(seam_.texts.size(), 1u);
    EXPECT_EQ(seam_.texts[0], kPostponedText);
    EXPECT_EQ(seam_.openNotices.size(), 1u);
    auto* minute = window.findChild<QTimer*>(QLatin1String(CVocilexDlg::kRestartMinuteTimerName));
    auto* pace = window.findChild<QTimer*>(QLatin1String(CVocilexDlg::kQuietRestartTimerName));
    ASSERT_NE(minute, nullptr);
    ASSERT_NE(pace, nullptr);
    for (int minutes = 1; minutes <= 3; ++minutes) {
      SCOPED_TRACE(::testing::Message() << "minute " << minutes);
      // A minute goes by: the minute of the restarts ends and the slow pace's next try is due.
      ASSERT_TRUE(QMetaObject::invokeMethod(minute, "timeout"));
      ASSERT_TRUE(QMetaObject::invokeMethod(pace, "timeout"));
      ASSERT_TRUE(WaitUntil([&] { return Connected(window); }, 30000));
      EXPECT_TRUE(seam_.openNotices.empty()) << "the box stayed after the voice came back";
      // The service ends again at once: it waits for the next minute.
      const std::set<int> before = ActivationProcesses();
      ASSERT_GT(KillService(), 0);
      ASSERT_TRUE(WaitUntil([&] { return !Connected(window); }, 10000));
      EXPECT_FALSE(AServiceWasStartedSince(before)) << "a second start within the minute";
    }
    EXPECT_TRUE(pace->isActive());
  });
  EXPECT_EQ(seam_.texts.size(), 1u);
  const std::string log = testing::ReadWholeFile(home_.File("vcx_cli.log"));
  size_t said = 0;
  for (size_t at = log.find("times within a minute"); at != std::string::npos;
       at = log.find("times within a minute", at + 1)) {
    ++said;
  }
  EXPECT_EQ(said, 1u);
}

// Past the restart limit the window goes on starting the service quietly at a slow pace: a try
// that fails shows nothing, and the voice is back as soon as a try succeeds. The test drives the
// window's own pace timer instead of waiting a minute for it.
TEST_F(ServiceConnectionTest, PastTheRestartLimitTheServiceIsTriedAgainQuietly) {
  RunConnected([&](CVocilexDlg& window) {
    ASSERT_TRUE(KillIntoTheRestartLimit());
    auto* pace = window.findChild<QTimer*>(QLatin1String(CVocilexDlg::kQuietRestartTimerName));
    ASSERT_NE(pace, nullptr);
    EXPECT_TRUE(pace->isActive());
    EXPECT_EQ(pace->interval(), CVocilexDlg::kQuietRestartMs);
    {
      // While the cause lasts (the instance lock is held), the service that the try starts
      // gives up, and the window says nothing.
      SingleInstanceLock lock;
      ASSERT_TRUE(
          Eventually([&] { return lock.Take(SingleInstanceLock::DefaultPath()) == SingleInstanceLock::Result::kTaken; },
                     std::chrono::seconds(10)));
      ASSERT_TRUE(QMetaObject::invokeMethod(pace, "timeout"));
      // The client lets go of the service once the bus has answered the failed start.
      ASSERT_TRUE(WaitUntil([] { return !GetServer().IsConnected(); }, 30000));
      EXPECT_EQ(seam_.texts.size(), 1u);
      EXPECT_FALSE(Connected(window));
      EXPECT_TRUE(pace->isActive());
    }
    // The cause is gone: the next try brings the service and the voice back, and the slow pace
    // ends once the service has lasted until the next tick.
    const Clock::time_point tried = Clock::now();
    ASSERT_TRUE(QMetaObject::invokeMethod(pace, "timeout"));
    EXPECT_TRUE(WaitUntil([&] { return Connected(window); }, 30000));
    EXPECT_TRUE(VoiceHeardBy(tried + std::chrono::seconds(30)));
    EXPECT_TRUE(seam_.openNotices.empty());
    ASSERT_TRUE(QMetaObject::invokeMethod(pace, "timeout"));
    EXPECT_FALSE(pace->isActive());
  });
  ASSERT_EQ(seam_.texts.size(), 1u);
}

// Two program folders on one bus: the service that the window of the second folder starts
// reads the second folder's files, although the first folder's programs put their folder into
// the bus's activation environment before.
TEST_F(ServiceConnectionTest, AServiceStartedFromASecondProgramFolderReadsThatFolder) {
  testing::TempFolder second;
  MakeSecondFolder(second);
  setenv("VOCILEX_HOME", second.Path().c_str(), 1);
  RunConnected([&](CVocilexDlg&) {
    EXPECT_TRUE(HeardBy(880, Clock::now() + std::chrono::seconds(20))) << "the second folder's background sound";
  });
  EXPECT_TRUE(StopService());
  EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
}

// The first folder's service still runs (its window has ended) when the window of the second
// folder starts: the window ends it and starts the second folder's, and the voice is what the
// second folder's settings make it.
TEST_F(ServiceConnectionTest, AServiceOfAnotherProgramFolderIsReplacedByThisFolders) {
  ASSERT_EQ(Call("IsOpen").type(), QDBusMessage::ReplyMessage);
  const int first = ServicePid();
  testing::TempFolder second;
  MakeSecondFolder(second);
  setenv("VOCILEX_HOME", second.Path().c_str(), 1);
  RunProgram([&](CVocilexDlg& window) {
    ASSERT_TRUE(WaitUntil(
        [&] {
          const int pid = ServicePid();
          return pid > 0 && pid != first && Connected(window);
        },
        30000));
    EXPECT_TRUE(HeardBy(880, Clock::now() + std::chrono::seconds(20))) << "the second folder's background sound";
  });
  EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
  if (HasFailure()) std::printf("--- vcx_cli.log\n%s\n", testing::ReadWholeFile(second.File("vcx_cli.log")).c_str());
}

// The same for a program without $VOCILEX_HOME, whose folder is that of its program file: the
// staged program copied into the second folder and run there.
TEST_F(ServiceConnectionTest, AProgramWithoutVocilexHomeReplacesAnotherFoldersService) {
  ASSERT_EQ(Call("IsOpen").type(), QDBusMessage::ReplyMessage);
  testing::TempFolder second;
  MakeSecondFolder(second);
  std::filesystem::copy_file(std::string(VOCILEX_STAGE_DIR) + "/Vocilex", second.File("Vocilex"));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("VOCILEX_HOME");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess gui;
  gui.setProcessEnvironment(environment);
  gui.start(QString::fromStdString(second.File("Vocilex")), {});
  ASSERT_TRUE(gui.waitForStarted(10000));
  EXPECT_TRUE(HeardBy(880, Clock::now() + std::chrono::seconds(30))) << "the second folder's background sound";
  std::string folder = second.Path();
  while (folder.ends_with('/')) folder.pop_back();
  EXPECT_FALSE(ProcessesWithEnvironment({"VocilexServer"}, "VOCILEX_HOME=" + folder).empty());
  gui.terminate();
  if (!gui.waitForFinished(10000)) {
    gui.kill();
    gui.waitForFinished(5000);
  }
  if (HasFailure()) std::printf("--- vcx_cli.log\n%s\n", testing::ReadWholeFile(second.File("vcx_cli.log")).c_str());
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
  EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
}

// The errors a running service collected are shown once the window is on the screen.
TEST_F(ServiceConnectionTest, ErrorsOfARunningServiceShowAfterTheWindow) {
  WriteProgramConfig("Deep", "[sound_1]\nfile=Missing.wav\ndescr=Missing\n");
  ASSERT_EQ(Call("IsOpen").type(), QDBusMessage::ReplyMessage);
  RunProgram([&](CVocilexDlg& window) {
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
    EXPECT_TRUE(WaitUntil([&] { return !seam_.texts.empty(); }, 5000));
  });
  ASSERT_EQ(seam_.texts.size(), 1u);
  EXPECT_NE(seam_.texts[0].find("Missing"), std::string::npos) << seam_.texts[0];
}

}  // namespace
}  // namespace vocilex::e2e

// The whole road, black box: the staged Vocilex and VocilexServer beside the private session
// bus and sound server, on an X server of its own (Xvfb), driven by synthetic input at the
// positions the default skin gives the controls.
#include <signal.h>

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "service/dbus/bus_names.h"
#include "service/dbus/testing/bus_test_support.h"
#include "service/e2e/service_fixture.h"

namespace vocilex::e2e {
namespace {

namespace fs = std::filesystem;
const std::string kStage = VOCILEX_STAGE_DIR;
const std::string kStarter = STARTER_DIR;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A section's rectangle in the default skin.
QRect SkinRect(const std::string& section) {
  const std::string skin = ReadText(kStage + "/skins/english/Default.sdf");
  const size_t at = skin.find("[" + section + "]");
  if (at == std::string::npos) return {};
  const std::string body = skin.substr(at, skin.find("\n[", at + 1) - at);
  std::smatch p, s;
  std::regex_search(body, p, std::regex(R"(position\s*=\s*(-?\d+)\s*,\s*(-?\d+))"));
  std::regex_search(body, s, std::regex(R"(size\s*=\s*(\d+)\s*,\s*(\d+))"));
  if (p.empty() || s.empty()) return {};
  return QRect(std::stoi(p[1]), std::stoi(p[2]), std::stoi(s[1]), std::stoi(s[2]));
}

std::string RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  process.waitForFinished(10000);
  return process.readAllStandardOutput().trimmed().toStdString();
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

double Rms(const std::vector<int16_t>& samples, size_t from) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = from; i < samples.size(); ++i, ++n) sum += double(samples[i]) * samples[i];
  return n == 0 ? 0 : std::sqrt(sum / n) / 32768.0;
}

class GuiRoadTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // The staged program folder's content, with the starter files.
    for (const char* folder : {"skins", "pictures", "Effects", "Filters", "backsounds", "emoticsounds", "help"}) {
      fs::copy(kStage + "/" + folder, home_.File(folder),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    fs::copy_file(VST_FAULT_PROCESS_FIXTURE, home_.File("Effects/Crash.so"), fs::copy_options::overwrite_existing);
    fs::copy_file(kStarter + "/voiceeffects.ini", home_.File("voiceeffects.ini"), fs::copy_options::overwrite_existing);
    std::string effects = ReadText(home_.File("voiceeffects.ini"));
    effects.replace(effects.find("numEffects=8"), 12, "numEffects=9");
    effects += "\n[veff_8]\nname=Crash\n[veff_8_effect]\nvst=Crash\nnumParams=0\n";
    std::ofstream(home_.File("voiceeffects.ini")) << effects;
    std::ofstream(home_.File("config.ini")) << ReadText(kStarter + "/config.ini")
                                            << "\n[sys]\nwizard=1\nlogLevelSrv=4\nlogLevelCli=4\n[soundcards]\ninput="
                                               "Test Microphone\nmonitor=Test Speaker\n"
                                               "[Shortcuts]\nVoiceEffect1=Ctrl+Shift+F9\n";
    // The third effect slot holds the crashing plug-in.
    std::string config = ReadText(home_.File("config.ini"));
    config.replace(config.find("eff_2=Robot"), 11, "eff_2=Crash");
    std::ofstream(home_.File("config.ini")) << config;

    // Registered with the bus like an installed copy: the Options sheet's first page makes its
    // test object when it opens.
    ASSERT_EQ(RunProgram(kStage + "/VocilexTstSrv", {"/RegServer"}, home_.Path()), 0);

    xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb_.waitForReadyRead(10000));
    display_ = ":" + QString::fromUtf8(xvfb_.readLine()).trimmed();
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert("DISPLAY", display_);
    environment_.insert("VOCILEX_HOME", QString::fromStdString(home_.Path()));
    environment_.insert("QT_QPA_PLATFORM", "xcb");
  }

  void TearDown() override {
    if (gui_.state() != QProcess::NotRunning) {
      gui_.kill();
      gui_.waitForFinished(5000);
    }
    xvfb_.terminate();
    xvfb_.waitForFinished(5000);
    const QDBusReply<uint> testServer = client_.interface()->servicePid(QStringLiteral("org.vocilex.TestServer"));
    if (testServer.isValid() && testServer.value() > 0) ::kill(static_cast<pid_t>(testServer.value()), SIGKILL);
    EXPECT_EQ(RunProgram(kStage + "/VocilexTstSrv", {"/UnregServer"}, home_.Path()), 0);
    if (HasFailure()) {
      for (const char* log : {"vcx_cli.log", "vcx_srv.log"}) {
        const std::string text = ReadText(home_.File(log));
        std::printf("--- %s (end)\n%s\n", log, text.substr(text.size() > 6000 ? text.size() - 6000 : 0).c_str());
      }
    }
    ServiceTest::TearDown();
  }

  bool GuiRuns() { return client_.interface()->isServiceRegistered(QLatin1String(kGuiBusName)).value(); }
  bool ServiceRuns() { return client_.interface()->isServiceRegistered(QLatin1String(kServerBusName)).value(); }

  void StartGui() {
    const size_t connected = Answers("CliStart", true);
    gui_.setProcessEnvironment(environment_);
    gui_.start(QString::fromStdString(kStage + "/Vocilex"), {});
    ASSERT_TRUE(gui_.waitForStarted(5000));
    ASSERT_TRUE(testing::WaitUntil([&] { return GuiRuns() && ServiceRuns(); }, 20000));
    ASSERT_TRUE(testing::WaitUntil([&] { return !WindowId().empty(); }, 20000));
    // The service loaded the configuration and the window connected to it.
    ASSERT_TRUE(testing::WaitUntil([&] { return Answers("CliStart", true) > connected; }, 20000));
  }

  // How many answers of the service to calls of method the window has logged (it logs each
  // once the reply is in); with succeeded, only the successful ones.
  size_t Answers(const std::string& method, bool succeeded = false) {
    return Occurrences(ReadText(home_.File("vcx_cli.log")),
                       "CVocilexServer::" + method + (succeeded ? "(): 0x0" : "(): 0x"));
  }

  std::string WindowId() {
    const std::string ids = RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Vocilex$"}, environment_);
    return ids.substr(0, ids.find('\n'));
  }

  QPoint WindowOrigin() {
    const std::string shell =
        RunTool("xdotool", {"getwindowgeometry", "--shell", QString::fromStdString(WindowId())}, environment_);
    std::smatch x, y;
    std::regex_search(shell, x, std::regex(R"(X=(\d+))"));
    std::regex_search(shell, y, std::regex(R"(Y=(\d+))"));
    return QPoint(std::stoi(x[1]), std::stoi(y[1]));
  }

  void ClickAt(const QPoint& inWindow) {
    // Two clicks at one place within the double-click time would make a double click.
    std::this_thread::sleep_until(lastClick_ + std::chrono::milliseconds(600));
    const QPoint at = WindowOrigin() + inWindow;
    RunTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}, environment_);
    lastClick_ = std::chrono::steady_clock::now();
  }
  void Click(const std::string& section) { ClickAt(SkinRect(section).center()); }

  // Clicks, then waits until the window has the service's answer to the call the click makes.
  bool ClickAtAnswered(const QPoint& inWindow, const std::string& method) {
    const size_t before = Answers(method);
    ClickAt(inWindow);
    return testing::WaitUntil([&] { return Answers(method) > before; }, 20000);
  }
  bool ClickAnswered(const std::string& section, const std::string& method) {
    return ClickAtAnswered(SkinRect(section).center(), method);
  }

  std::string ConfigValue(const std::string& key) {
    std::smatch m;
    const std::string text = ReadText(home_.File("config.ini"));
    return std::regex_search(text, m, std::regex("\n" + key + "=([^\r\n]*)")) ? m[1].str() : std::string();
  }

  // Waits until a shown window whose title matches has the keyboard; keys typed before would
  // reach another window.
  bool KeyboardGoesTo(const QString& title) {
    return testing::WaitUntil(
        [&] {
          const std::string shown = RunTool("xdotool", {"search", "--onlyvisible", "--name", title}, environment_);
          const std::string focus = RunTool("xdotool", {"getwindowfocus"}, environment_);
          return !focus.empty() && (shown + "\n").find(focus + "\n") != std::string::npos;
        },
        20000);
  }

  // Answers the save dialog of a finished recording with the path.
  void SaveAs(const std::string& path) {
    ASSERT_TRUE(KeyboardGoesTo("Save"));
    RunTool("xdotool", {"key", "ctrl+a"}, environment_);
    RunTool("xdotool", {"type", "--delay", "40", QString::fromStdString(path)}, environment_);
    // Let the file name completer settle: a Return while it shows picks a completion.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    RunTool("xdotool", {"key", "Return"}, environment_);
    EXPECT_TRUE(testing::WaitUntil([&] { return fs::exists(path); }, 20000)) << path;
  }

  std::string DefaultSink() { return RunTool("pactl", {"get-default-sink"}, environment_); }

  QImage Shot() {
    const std::string path = home_.File("shot.png");
    RunTool("import", {"-window", QString::fromStdString(WindowId()), QString::fromStdString(path)}, environment_);
    return QImage(QString::fromStdString(path));
  }

  std::chrono::steady_clock::time_point lastClick_;
  QProcess xvfb_;
  QProcess gui_;
  QString display_;
  QProcessEnvironment environment_;
};

TEST_F(GuiRoadTest, EffectsSoundsRecordingHotKeyExitRestartAndCrash) {
  ASSERT_NO_FATAL_FAILURE(StartGui());
  // Nobody records the virtual microphone yet: the on-air light is off.
  const QRect led = SkinRect("DevLed");
  const QPoint ledDot(led.left() + led.height() / 2 + 2, led.center().y());
  const QRgb ledOff = Shot().pixel(ledDot);

  // The first effect slot (an octave up) changes a 440 Hz tone into 880 Hz.
  ASSERT_TRUE(ClickAnswered("ERadio1", "EffectSetActive"));
  EXPECT_EQ(ConfigValue("activeEffect"), "0");
  std::vector<int16_t> voice = RecordVirtualMicrophoneWhilePlaying(440, 0.3, 2500, 2000);
  const size_t settled = voice.size() / 2;
  EXPECT_GT(ToneAmplitude(voice, 880, settled, voice.size()), 3 * ToneAmplitude(voice, 440, settled, voice.size()));

  // The on-air light glows while a program records the virtual microphone, and goes out after.
  ASSERT_TRUE(testing::WaitUntil([&] { return Shot().pixel(ledDot) == ledOff; }, 20000));
  QRgb ledOn = ledOff;
  std::atomic<bool> listened{false};
  std::thread listener([&] {
    RecordVirtualMicrophoneWhilePlaying(440, 0.1, 1500, 1500);
    listened = true;
  });
  testing::WaitUntil([&] { return (ledOn = Shot().pixel(ledDot)) != ledOff || listened; }, 60000);
  listener.join();
  EXPECT_NE(ledOn, ledOff);
  EXPECT_TRUE(testing::WaitUntil([&] { return Shot().pixel(ledDot) == ledOff; }, 20000));

  // Stop all: no effect, no background.
  ASSERT_TRUE(ClickAnswered("StopAll", "EmoticStopAll"));
  EXPECT_EQ(ConfigValue("activeEffect"), "-1");

  // The first background sound plays; its slider at the bottom silences it.
  ASSERT_TRUE(ClickAnswered("SRadio1", "BackSetActive"));
  EXPECT_TRUE(testing::WaitUntil([&] { return ConfigValue("activeBackSound") == "0"; }, 20000));
  std::vector<int16_t> loud = RecordVirtualMicrophoneWhilePlaying(440, 0.0, 1500, 1500);
  const QRect slider = SkinRect("SSlider1");
  ASSERT_TRUE(ClickAtAnswered(QPoint(slider.center().x(), slider.bottom() - 2), "BackSetVolume"));
  std::vector<int16_t> quiet = RecordVirtualMicrophoneWhilePlaying(440, 0.0, 1500, 1500);
  EXPECT_GT(Rms(loud, loud.size() / 2), 0.005);
  EXPECT_LT(Rms(quiet, quiet.size() / 2), Rms(loud, loud.size() / 2) / 4);
  ASSERT_TRUE(ClickAnswered("StopAll", "EmoticStopAll"));

  // A fun sound plays and, once it ended, its list item loses its selection.
  const QRect list = SkinRect("EmList");
  const QImage before = Shot();
  const QPoint item(list.left() + 40, list.top() + 14);
  const QPoint itemDot = item + QPoint(60, 0);
  const size_t endsBefore = Occurrences(ReadText(home_.File("vcx_srv.log")), "VcxIOStream::EmsOnEnd");
  ASSERT_TRUE(ClickAtAnswered(item, "EmoticPlay"));
  RunTool("xdotool", {"mousemove", "1000", "700"}, environment_);
  EXPECT_TRUE(testing::WaitUntil([&] { return Shot().pixel(itemDot) != before.pixel(itemDot); }, 20000));
  // The sound lasts 2.5 s; once the service has seen it end, its signal deselects the item
  // without user action.
  EXPECT_TRUE(testing::WaitUntil(
      [&] { return Occurrences(ReadText(home_.File("vcx_srv.log")), "VcxIOStream::EmsOnEnd") > endsBefore; }, 30000));
  EXPECT_TRUE(testing::WaitUntil([&] { return Shot().pixel(itemDot) == before.pixel(itemDot); }, 20000))
      << (Shot().save("/tmp/gui_e2e_after.png"), before.save("/tmp/gui_e2e_before.png"), "");

  // Monitoring switches off and on.
  ASSERT_TRUE(ClickAnswered("Monitor", "MonitorSet"));
  EXPECT_TRUE(testing::WaitUntil([&] { return ConfigValue("monitorOn") == "0"; }, 20000));
  ASSERT_TRUE(ClickAnswered("Monitor", "MonitorSet"));
  EXPECT_TRUE(testing::WaitUntil([&] { return ConfigValue("monitorOn") == "1"; }, 20000));

  // A hot key switches the first effect on while another window could have the focus.
  RunTool("xdotool", {"key", "ctrl+shift+F9"}, environment_);
  EXPECT_TRUE(testing::WaitUntil([&] { return ConfigValue("activeEffect") == "0"; }, 20000));
  ASSERT_TRUE(ClickAnswered("StopAll", "EmoticStopAll"));

  // Recording: the card's second device plays the other side meanwhile; the save dialog
  // takes the file name.
  Click("Record");
  EXPECT_TRUE(testing::WaitUntil([&] { return DefaultSink() == "vocilex_output"; }, 20000)) << DefaultSink();
  RecordVirtualMicrophoneWhilePlaying(440, 0.3, 800, 800);
  Click("Record");
  ASSERT_NO_FATAL_FAILURE(SaveAs(home_.File("call.wav")));
  EXPECT_TRUE(testing::WaitUntil([&] { return DefaultSink() == "test_speaker"; }, 20000)) << DefaultSink();

  // Exit while recording gives the configured monitor device back.
  Click("Record");
  EXPECT_TRUE(testing::WaitUntil([&] { return DefaultSink() == "vocilex_output"; }, 20000)) << DefaultSink();
  Click("Exit");
  ASSERT_NO_FATAL_FAILURE(SaveAs(home_.File("last.wav")));
  EXPECT_TRUE(gui_.waitForFinished(20000));
  EXPECT_EQ(DefaultSink(), "test_speaker");

  // A GUI killed outright leaves nothing behind that keeps the next one out.
  ASSERT_NO_FATAL_FAILURE(StartGui());
  gui_.kill();
  gui_.waitForFinished(5000);
  ASSERT_NO_FATAL_FAILURE(StartGui());

  // A plug-in fault ends the service: the effect is switched off and the service comes back.
  const int first = ServicePid();
  Click("ERadio3");
  EXPECT_TRUE(testing::WaitUntil([&] { return ServicePid() != first && ServicePid() != 0; }, 30000));
  EXPECT_TRUE(testing::WaitUntil([&] { return ConfigValue("activeEffect") == "-1"; }, 20000));
  EXPECT_FALSE(fs::exists(home_.File("exceptinfo")));
  EXPECT_EQ(ConfigValue("crash"), "0");
}

// With no microphone chosen the service records the user's own default one, although the window
// has made the virtual microphone the default before it starts the service, and again once the
// window has restarted a service that was killed.
TEST_F(GuiRoadTest, AnEmptyInputRecordsTheUsersDefaultMicrophoneAlsoAfterTheServiceWasKilled) {
  ASSERT_EQ(RunCommand({"pactl", "set-default-source", "test_microphone"}), 0);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  fs::remove(std::string(runtime) + "/vocilex-user-microphone");  // only this start's switch counts
  EditConfig("input=Test Microphone", "input=");
  ASSERT_NO_FATAL_FAILURE(StartGui());
  ASSERT_EQ(RunTool("pactl", {"get-default-source"}, environment_), "vocilex_microphone_input");

  auto heard = [&] {
    const std::vector<int16_t> voice = RecordVirtualMicrophoneWhilePlaying(440, 0.3, 2500, 2000);
    return Rms(voice, voice.size() / 2);
  };
  EXPECT_GT(heard(), 0.01);

  const int first = ServicePid();
  ASSERT_GT(first, 0);
  const size_t connected = Answers("CliStart", true);
  ASSERT_EQ(::kill(first, SIGKILL), 0);
  ASSERT_TRUE(testing::WaitUntil([&] { return ServicePid() != first && ServicePid() != 0; }, 30000));
  ASSERT_TRUE(testing::WaitUntil([&] { return Answers("CliStart", true) > connected; }, 30000));
  EXPECT_GT(heard(), 0.01) << "after the restart";
}

// Help as the user asks for it in the running program: the window's "?", F1 and the Help button
// of the options sheet, on a German desktop whose user chose English in config.ini. A
// stand-in for the desktop's opener records the pages.
TEST_F(GuiRoadTest, HelpOpensTheAskedPagesInTheConfiguredLanguage) {
  const std::string bin = home_.File("bin");
  fs::create_directories(bin);
  const std::string opened = home_.File("opened");
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  environment_.insert("PATH", QString::fromStdString(bin) + ":" + environment_.value("PATH"));
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) environment_.remove(variable);
  environment_.insert("LANG", "de_DE.UTF-8");
  std::string config = ReadText(home_.File("config.ini"));
  config.replace(config.find("[sys]\n"), 6, "[sys]\nlang=en\n");
  std::ofstream(home_.File("config.ini")) << config;
  ASSERT_NO_FATAL_FAILURE(StartGui());

  const std::string pages = "file://" + home_.File("help/vocilex_en/");
  auto openedPage = [&](const std::string& page) {
    return testing::WaitUntil([&] { return ReadText(opened).find(pages + page + "\n") != std::string::npos; }, 20000);
  };
  Click("Help");
  EXPECT_TRUE(openedPage("gui.html")) << ReadText(opened);

  Click("Options");
  ASSERT_TRUE(KeyboardGoesTo("^Options$")) << "the sheet's title in the configured language";
  RunTool("xdotool", {"key", "F1"}, environment_);
  EXPECT_TRUE(openedPage("options.html#effects")) << ReadText(opened);
  RunTool("xdotool", {"key", "alt+k"}, environment_);  // the shortcut page
  // The Help button at the sheet's bottom right.
  std::string sheet = RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Options$"}, environment_);
  sheet = sheet.substr(0, sheet.find('\n'));
  const std::string shell =
      RunTool("xdotool", {"getwindowgeometry", "--shell", QString::fromStdString(sheet)}, environment_);
  std::smatch x, y, width, height;
  ASSERT_TRUE(std::regex_search(shell, x, std::regex(R"(X=(\d+))")) &&
              std::regex_search(shell, y, std::regex(R"(Y=(\d+))")) &&
              std::regex_search(shell, width, std::regex(R"(WIDTH=(\d+))")) &&
              std::regex_search(shell, height, std::regex(R"(HEIGHT=(\d+))")))
      << shell;
  const int helpX = std::stoi(x[1]) + std::stoi(width[1]) - 51;
  const int helpY = std::stoi(y[1]) + std::stoi(height[1]) - 22;
  RunTool("xdotool", {"mousemove", QString::number(helpX), QString::number(helpY), "click", "1"}, environment_);
  EXPECT_TRUE(openedPage("options.html#shortcuts")) << ReadText(opened);
  RunTool("xdotool", {"key", "Escape"}, environment_);
}

// A hot key chosen on the options sheet's shortcut page works once the sheet is closed with OK.
TEST_F(GuiRoadTest, AHotKeySetOnTheShortcutPageWorks) {
  ASSERT_NO_FATAL_FAILURE(StartGui());
  Click("Options");
  ASSERT_TRUE(KeyboardGoesTo("^Options$"));
  auto keys = [&](const QStringList& arguments) {
    RunTool("xdotool", QStringList{"key", "--delay", "60"} + arguments, environment_);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  keys({"alt+k"});                                                                // the shortcut page
  RunTool("xdotool", {"type", "--delay", "40", "Voice Effect 2"}, environment_);  // its row
  keys({"Tab", "space"});                                                         // Change
  keys({"ctrl+shift+F11"});                                                       // the new key
  keys({"Return"});                                                               // OK
  ASSERT_TRUE(testing::WaitUntil([&] { return ConfigValue("VoiceEffect2") == "Ctrl+Shift+F11"; }, 20000))
      << ConfigValue("VoiceEffect2");
  // The window grabs its hot keys again right after the sheet has closed.
  ASSERT_TRUE(testing::WaitUntil(
      [&] {
        return RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Options$"}, environment_).empty();
      },
      20000));
  RunTool("xdotool", {"key", "ctrl+shift+F11"}, environment_);
  EXPECT_TRUE(testing::WaitUntil([&] { return ConfigValue("activeEffect") == "1"; }, 20000))
      << ConfigValue("activeEffect");
}

}  // namespace
}  // namespace vocilex::e2e

// Start-up of the program on Qt's offscreen platform against the private session bus and
// sound server: the configuration after a first start, one GUI at a time, the virtual card
// check and the first-start wizard.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QObject>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/base/paths.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/config/ini_config.h"
#include "audio/engine/wave_driver_select.h"
#include "gui/common/gui_seam.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_app.h"
#include "gui/shell/vocilex_server_client.h"
#include "gui/testing/recording_seam.h"
#include "platform/wave/memory_wave_driver.h"
#include "service/dbus/bus_names.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;

using testing::RecordingSeam;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VOCILEX_HOME", home_.Path().c_str(), 1);
    fs::copy(std::string(VOCILEX_STAGE_DIR) + "/skins", home_.File("skins"), fs::copy_options::recursive);
    InstallGuiSeam(&seam_);
    hooks_.wizard = [this](IniConfig&) {
      ++wizardRuns_;
      return wizardCompletes_;
    };
    hooks_.runWindow = [this](CVocilexDlg& window) {
      ++windowsShown_;
      window.OnExit();
    };
  }
  void TearDown() override {
    InstallGuiSeam(nullptr);
    unsetenv("VOCILEX_HOME");
  }

  testing::TempFolder home_;
  RecordingSeam seam_;
  StartupHooks hooks_;
  int wizardRuns_ = 0;
  bool wizardCompletes_ = true;
  int windowsShown_ = 0;
};

TEST_F(StartupTest, FirstStartWritesCompleteFilesAndRunsTheWizardUntilCompleted) {
  wizardCompletes_ = false;
  EXPECT_EQ(RunVocilex({}, hooks_), 1);
  EXPECT_EQ(windowsShown_, 0);
  const std::string config = testing::ReadWholeFile(home_.File("config.ini"));
  for (const char* key : {"skinFile=", "activeEffect=", "monitorOn=", "VoiceEffect1=", "wizard=0", "[sound_2]"}) {
    EXPECT_NE(config.find(key), std::string::npos) << key;
  }
  EXPECT_NE(testing::ReadWholeFile(home_.File("voiceeffects.ini")).find("numEffects="), std::string::npos);

  wizardCompletes_ = true;
  EXPECT_EQ(RunVocilex({}, hooks_), 0);
  EXPECT_EQ(RunVocilex({}, hooks_), 0);
  EXPECT_EQ(wizardRuns_, 2);  // the cancelled run and the completed one
  EXPECT_EQ(windowsShown_, 2);
  EXPECT_NE(testing::ReadWholeFile(home_.File("config.ini")).find("wizard=1"), std::string::npos);
}

// The first start speaks the desktop's language, skin and help included; a language that
// config.ini already names is never changed.
TEST_F(StartupTest, FirstStartTakesTheDesktopsLanguageAndKeepsAChosenOne) {
  const struct {
    const char* config;  // nullptr: no config.ini
    const char* locale;
    const char* lang;
    const char* helpFile;
    const char* skinFile;
  } cases[] = {
      {nullptr, "de_DE.UTF-8", "de", "vocilex_de.chm", "./skins/german/Default.sdf"},
      {nullptr, "en_GB.UTF-8", "en", "vocilex_en.chm", "./skins/english/Default.sdf"},
      {nullptr, "C", "en", "vocilex_en.chm", "./skins/english/Default.sdf"},
      {"[sys]\nwizard=1\n", "de_AT.UTF-8", "de", "vocilex_de.chm", "./skins/german/Default.sdf"},
      {"[sys]\nwizard=1\nlang=en\n", "de_DE.UTF-8", "en", "vocilex_en.chm", "./skins/english/Default.sdf"},
      {"[sys]\nwizard=1\nskinFile=./skins/mine/Mine.sdf\n", "de_DE.UTF-8", "de", "vocilex_de.chm",
       "./skins/mine/Mine.sdf"},
  };
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(variable);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.config ? c.config : "(none)") << " " << c.locale);
    fs::remove(home_.File("config.ini"));
    if (c.config != nullptr) testing::WriteWholeFile(home_.File("config.ini"), c.config);
    setenv("LANG", c.locale, 1);
    RunVocilex({"--frobnicate"}, hooks_);  // writes the files and ends before the window
    IniConfig config;
    config.LoadSys();
    EXPECT_EQ(config.lang, c.lang);
    EXPECT_EQ(config.helpFile, c.helpFile);
    EXPECT_EQ(config.skinFile, c.skinFile);
  }
  // The window opens with the German skin (a skin it cannot load ends the program).
  fs::remove(home_.File("config.ini"));
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(RunVocilex({}, hooks_), 0);
  EXPECT_EQ(windowsShown_, 1);
  unsetenv("LANG");
}

TEST_F(StartupTest, SecondGuiSaysAlreadyRunningAndLeavesTheFirstAlone) {
  QDBusConnection first = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "first-gui");
  ASSERT_TRUE(first.registerService(QLatin1String(kGuiBusName)));
  EXPECT_EQ(RunVocilex({}, hooks_), 1);
  EXPECT_TRUE(seam_.Shown("Vocilex is already running."));
  EXPECT_EQ(windowsShown_, 0);
  EXPECT_EQ(first.interface()->serviceOwner(QLatin1String(kGuiBusName)).value(), first.baseService());
  QDBusConnection::disconnectFromBus("first-gui");
}

TEST_F(StartupTest, MissingVirtualDeviceIsNamed) {
  wave::MemoryWaveDriver driver;
  driver.AddDevice(wave::Direction::Output, "Vocilex Microphone");
  driver.AddDevice(wave::Direction::Input, "Vocilex Microphone");
  InstallWaveDriver(&driver);
  EXPECT_EQ(RunVocilex({}, hooks_), 1);
  InstallWaveDriver(nullptr);
  EXPECT_TRUE(seam_.Shown("Virtual sound card driver \"Vocilex Output\" not found."));
  EXPECT_EQ(windowsShown_, 0);
}

TEST_F(StartupTest, UnknownSingleArgumentEndsWithoutWindowTwoArgumentsStartNormally) {
  EXPECT_EQ(RunVocilex({"--frobnicate"}, hooks_), 0);
  EXPECT_EQ(windowsShown_, 0);
  EXPECT_EQ(RunVocilex({"a", "b"}, hooks_), 0);
  EXPECT_EQ(windowsShown_, 1);
}

TEST_F(StartupTest, HostileConfigurationShowsEmptySlotsAndReadsNothingOutside) {
  testing::WriteWholeFile(
      home_.File("config.ini"),
      "[sys]\nwizard=1\n[effects]\neff_0=Nowhere\neff_1=Escape\n"
      "[sound_0]\nfile=../../etc/passwd\ndescr=x\n[emotics]\nnum=1\nfile_0=../secret.wav\nname_0=s\n");
  testing::WriteWholeFile(home_.File("voiceeffects.ini"),
                          "[sys]\nnumEffects=1\n[veff_0]\nname=Escape\npic=../../outside\n");
  testing::WriteWholeFile(home_.File("outside.bmp"), "BM not a picture either");
  hooks_.runWindow = [this](CVocilexDlg& window) {
    ++windowsShown_;
    // Slots show the configured names; a missing effect or a picture outside shows no picture.
    EXPECT_EQ(window.Controls().effectRadios[0]->Caption().toStdString(), "Nowhere");
    EXPECT_EQ(window.Controls().effectRadios[1]->Caption().toStdString(), "Escape");
    window.OnExit();
  };
  EXPECT_EQ(RunVocilex({}, hooks_), 0);
  EXPECT_EQ(windowsShown_, 1);

  // A skin path leaving the program folder is refused: the skin error ends the program.
  testing::WriteWholeFile(home_.File("config.ini"), "[sys]\nwizard=1\nskinFile=../../x.sdf\n");
  EXPECT_EQ(RunVocilex({}, hooks_), 1);
  EXPECT_TRUE(seam_.Shown("Could not open skin file"));
}

// A service that takes calls and never answers them.
class HangingService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.vocilex.IVocilexControl")

 public slots:
  void IsOpen() { setDelayedReply(true); }
  void EffectSetActive(int) { setDelayedReply(true); }
};

TEST_F(StartupTest, CallsToAHangingServiceTimeOutAndStillKeepTheConfiguration) {
  QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "hanging-service");
  HangingService hanging;
  ASSERT_TRUE(service.registerObject(kControlObjectPath, &hanging, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerService(QLatin1String(kServerBusName)));
  InitDataFolders(home_.Path());
  testing::WriteWholeFile(home_.File("config.ini"), "[sys]\nactiveEffect=-1\n");
  {
    CVocilexServer client;
    client.ReloadConfig();
    ASSERT_TRUE(client.IsConnected());
    // Each call gives up after CVocilexServer::kCallTimeoutMs.
    EXPECT_FALSE(client.SrvIsWorking());
    client.EffectSetActive(1);
  }
  EXPECT_NE(testing::ReadWholeFile(home_.File("config.ini")).find("activeEffect=1"), std::string::npos);
  service.unregisterService(QLatin1String(kServerBusName));
  QDBusConnection::disconnectFromBus("hanging-service");
}

}  // namespace
}  // namespace vocilex

#include "startup_test.moc"

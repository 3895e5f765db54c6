// Start-up of the program on Qt's offscreen platform against the private session bus and
// sound server: the configuration after a first start, one GUI at a time, the virtual card
// check and the first-start wizard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QHeaderView>
#include <QImage>
#include <QObject>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWizard>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/base/error_texts.h"
#include "audio/base/paths.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/codec/test_support.h"
#include "audio/config/config_file_problems.h"
#include "audio/config/ini_config.h"
#include "audio/engine/wave_driver_select.h"
#include "gui/common/gui_seam.h"
#include "gui/options/data_files/file_error_boxes.h"
#include "gui/options/sheet/options_sheet.h"
#include "gui/options/wizard/first_start_wizard.h"
#include "gui/options/wizard/wizard_input_page.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_app.h"
#include "gui/shell/vocilex_server_client.h"
#include "gui/skin/skin_file_writers.h"
#include "gui/skin/testing/bmp_forms.h"
#include "gui/testing/recording_seam.h"
#include "platform/ini/ini_document.h"
#include "platform/wave/memory_wave_driver.h"
#include "service/dbus/bus_names.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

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
    unsetenv("LANG");
  }
  // config.ini holding `config` (none for nullptr), on a desktop that speaks `locale`.
  void PrepareStart(const char* config, const char* locale) {
    fs::remove(home_.File("config.ini"));
    if (config != nullptr) testing::WriteWholeFile(home_.File("config.ini"), config);
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(variable);
    setenv("LANG", locale, 1);
  }

  // Opens Options from the window, hands the sheet to `look` once it is up, and cancels it.
  static void LookAtOptions(CVocilexDlg& window, const std::function<void(COptionsSheet&)>& look) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* sheet = qobject_cast<COptionsSheet*>(QApplication::activeModalWidget());
      if (sheet == nullptr) return;
      poll.stop();
      look(*sheet);
      sheet->CancelButton()->click();
    });
    poll.start(20);
    window.OnOptions();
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

// The first start speaks config.ini's language, else the desktop's, skin and help included; a
// language that config.ini already names is never changed, and a later switch of it leaves the
// skin and help that config.ini names.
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
      {"[sys]\nlang=de\n", "en_US.UTF-8", "de", "vocilex_de.chm", "./skins/german/Default.sdf"},
      {"[sys]\nwizard=1\nlang=de\nhelpFile=vocilex_en.chm\nskinFile=./skins/english/Default.sdf\n", "en_US.UTF-8", "de",
       "vocilex_en.chm", "./skins/english/Default.sdf"},
      {"[sys]\nwizard=1\nskinFile=./skins/mine/Mine.sdf\n", "de_DE.UTF-8", "de", "vocilex_de.chm",
       "./skins/mine/Mine.sdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.config ? c.config : "(none)") << " " << c.locale);
    PrepareStart(c.config, c.locale);
    RunVocilex({"--frobnicate"}, hooks_);  // writes the files and ends before the window
    IniConfig config;
    config.LoadSys();
    EXPECT_EQ(config.lang, c.lang);
    EXPECT_EQ(config.helpFile, c.helpFile);
    EXPECT_EQ(config.skinFile, c.skinFile);
  }
  // The window opens with the German skin (a skin it cannot load ends the program).
  PrepareStart(nullptr, "de_DE.UTF-8");
  EXPECT_EQ(RunVocilex({}, hooks_), 0);
  EXPECT_EQ(windowsShown_, 1);
}

// config.ini's language rules every text once it is there, whatever the desktop speaks; the
// desktop's chooses only at the first start.
TEST_F(StartupTest, TheConfiguredLanguageRulesTheTextsOverTheDesktops) {
  const struct {
    const char* config;  // nullptr: no config.ini
    const char* locale;
    const char* tip;     // the monitor volume's tool tip
    const char* button;  // a dialog button of Qt's own
    const char* funTab;  // the Options tab of the fun sounds, named as the skin names them
  } cases[] = {
      {"[sys]\nwizard=1\nlang=en\n", "de_DE.UTF-8", "Volume of your changed voice", "Cancel", "Fun Sounds"},
      {"[sys]\nwizard=1\nlang=de\n", "en_US.UTF-8", "Lautstärke der veränderten Stimme", "Abbrechen", "Spaßgeräusche"},
      {nullptr, "de_DE.UTF-8", "Lautstärke der veränderten Stimme", "Abbrechen", "Spaßgeräusche"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.config ? c.config : "(none)") << " " << c.locale);
    PrepareStart(c.config, c.locale);
    std::string tip, button;
    std::vector<std::string> tabs;
    hooks_.runWindow = [&](CVocilexDlg& window) {
      tip = window.Controls().monitorLevel->toolTip().toStdString();
      button = QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString();
      LookAtOptions(window, [&](COptionsSheet& sheet) {
        for (int i = 0; i < sheet.PageCount(); ++i) tabs.push_back(sheet.Page(i)->Title().remove('&').toStdString());
      });
      window.OnExit();
    };
    EXPECT_EQ(RunVocilex({}, hooks_), 0);
    EXPECT_EQ(tip, c.tip);
    EXPECT_EQ(button, c.button);
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), c.funTab), tabs.end()) << ::testing::PrintToString(tabs);
  }
}

// What a list shows of each row's first column, as a mask of the pixels that differ from the
// row's background: rows that show alike have equal masks.
std::vector<QImage> FirstColumnInk(QTreeWidget& list) {
  std::vector<QImage> inks;
  for (int row = 0; row < list.topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = list.topLevelItem(row);
    list.scrollToItem(item);
    QRect cell = list.visualItemRect(item);
    cell.setLeft(list.header()->sectionViewportPosition(0));
    cell.setWidth(list.header()->sectionSize(0));
    const QImage shot = list.viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
    QImage ink(shot.size(), QImage::Format_Grayscale8);
    const QRgb background = shot.pixel(shot.width() - 1, shot.height() / 2);
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) ink.setPixel(x, y, shot.pixel(x, y) == background ? 0 : 0xFFFFFF);
    }
    inks.push_back(ink);
  }
  return inks;
}

// Every shortcut row and every voice-effect name can be told apart at the sheet's first size,
// in both languages, also where they differ only in a number or a sign.
TEST_F(StartupTest, OptionsListRowsCanBeToldApart) {
  for (const char* lang : {"en", "de"}) {
    SCOPED_TRACE(lang);
    PrepareStart((std::string("[sys]\nwizard=1\nlang=") + lang + "\n").c_str(), "de_DE.UTF-8");
    std::string effects = "[sys]\nnumEffects=3\n";
    for (int i = 0; i < 3; ++i) {
      effects += "[veff_" + std::to_string(i) + "]\nname=Sehr langer Stimmeffekt mit viel Hall " +
                 std::to_string(i + 1) + "\n";
    }
    testing::WriteWholeFile(home_.File("voiceeffects.ini"), effects);
    std::map<std::string, std::vector<QImage>> inks;
    std::map<std::string, std::vector<std::string>> texts;
    hooks_.runWindow = [&](CVocilexDlg& window) {
      LookAtOptions(window, [&](COptionsSheet& sheet) {
        for (int i = 0; i < sheet.PageCount(); ++i) {
          for (const char* name : {"actions", "effects"}) {
            auto* list = sheet.Page(i)->findChild<QTreeWidget*>(name);
            if (list == nullptr) continue;
            sheet.SetActivePage(i);
            QCoreApplication::processEvents();
            inks[name] = FirstColumnInk(*list);
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
              texts[name].push_back(list->topLevelItem(row)->text(0).toStdString());
            }
          }
        }
      });
      window.OnExit();
    };
    EXPECT_EQ(RunVocilex({}, hooks_), 0);
    for (const char* name : {"actions", "effects"}) {
      ASSERT_GE(inks[name].size(), 3u) << name;
      for (size_t a = 0; a < inks[name].size(); ++a) {
        for (size_t b = a + 1; b < inks[name].size(); ++b) {
          EXPECT_NE(inks[name][a], inks[name][b]) << texts[name][a] << " / " << texts[name][b];
        }
      }
    }
  }
}

// Help from the started program: the pages of the help file that the start chose, the
// wizard's own pages included.
TEST_F(StartupTest, HelpOpensThePagesOfTheStartedProgram) {
  fs::copy(std::string(VOCILEX_STAGE_DIR) + "/help", home_.File("help"), fs::copy_options::recursive);
  PrepareStart(nullptr, "de_DE.UTF-8");
  wave::MemoryWaveDriver driver;
  for (const char* name : {"Vocilex Microphone", "Vocilex Output"}) {
    driver.AddDevice(wave::Direction::Input, name);
    driver.AddDevice(wave::Direction::Output, name);
  }
  for (const char* name : {"Headset", "Webcam"}) driver.AddDevice(wave::Direction::Input, name);
  for (const char* name : {"Speakers", "HDMI"}) driver.AddDevice(wave::Direction::Output, name);
  InstallWaveDriver(&driver);
  hooks_.wizard = [](IniConfig& config) {
    return WizardStart(config, [](CVocilexWizard& wizard) {
      wizard.show();
      wizard.button(QWizard::HelpButton)->click();
      wizard.InputPage()->DeviceList()->setCurrentIndex(wizard.InputPage()->DeviceList()->findText("Headset"));
      wizard.next();
      wizard.button(QWizard::HelpButton)->click();
      return int(QDialog::Accepted);
    });
  };
  hooks_.runWindow = [](CVocilexDlg& window) {
    emit window.Controls().help->clicked();
    window.OnExit();
  };
  EXPECT_EQ(RunVocilex({}, hooks_), 0);
  InstallWaveDriver(nullptr);
  const std::string pages = home_.File("help/vocilex_de/");
  std::vector<std::string> opened;
  for (const QUrl& url : seam_.urls) {
    opened.push_back((url.toLocalFile() + (url.hasFragment() ? "#" + url.fragment() : QString())).toStdString());
  }
  EXPECT_EQ(opened, (std::vector<std::string>{pages + "wizard.html#microphone", pages + "wizard.html#playback",
                                              pages + "gui.html"}));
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

// A voice effect's picture is weighed for its slot before it is decoded: one that declares
// 9 million pixels in a few kB shows none, a small one shows.
TEST_F(StartupTest, EffectPicturesAreWeighedBeforeTheyAreDecoded) {
  testing::WriteWholeFile(home_.File("config.ini"), "[sys]\nwizard=1\n[effects]\neff_0=Small\neff_1=Huge\n");
  testing::WriteWholeFile(home_.File("voiceeffects.ini"),
                          "[sys]\nnumEffects=2\n[veff_0]\nname=Small\npic=small\n[veff_1]\nname=Huge\npic=huge\n");
  fs::create_directories(home_.File("pictures"));
  QImage small(12, 12, QImage::Format_RGB32);
  small.fill(Qt::red);
  const std::vector<uint8_t> smallFile = EncodeBmp24(small);
  const std::vector<uint8_t> hugeFile = testing::RunLengthBmp(3000, 3000, 8, {0}, std::vector<uint8_t>(2 * 3000, 0));
  testing::WriteWholeFile(home_.File("pictures/small.bmp"), std::string(smallFile.begin(), smallFile.end()));
  testing::WriteWholeFile(home_.File("pictures/huge.bmp"), std::string(hugeFile.begin(), hugeFile.end()));
  hooks_.runWindow = [this](CVocilexDlg& window) {
    ++windowsShown_;
    EXPECT_FALSE(window.Controls().effectPictures[0]->Picture().isNull());
    EXPECT_TRUE(window.Controls().effectPictures[1]->Picture().isNull());
    window.OnExit();
  };
  EXPECT_EQ(RunVocilex({}, hooks_), 0);
  EXPECT_EQ(windowsShown_, 1);
}

// The voice-effect file of an earlier run, and what a start must leave of it.
std::string EightEffects() {
  std::string text;
  for (int n = 0; n < 8; ++n) {
    const std::string number = std::to_string(n);
    text += "[veff_" + number + "]\nname=Effect " + number + "\npic=\n[veff_" + number +
            "_effect]\nvst=Lurvane\nnumParams=1\nparam_0=0.500000\n";
  }
  return text;
}

// A start never empties voiceeffects.ini: one that cannot be read whole is left as it is and
// named once; entries beyond a count that is too small, or missing, are shown and kept.
TEST_F(StartupTest, AStartLeavesTheVoiceEffectFileWhole) {
  enum class Kind { kText, kFifo, kOthersPrivate };
  const struct {
    const char* what;
    Kind kind;
    std::string text;
    bool named;  // the user is told, with the file's path
    size_t effectsShown;
  } cases[] = {
      {"oversize", Kind::kText, "[sys]\nnumEffects=8\n" + EightEffects() + "[pad]\n" + std::string(5300000, ';'), true,
       0},
      {"FIFO", Kind::kFifo, "", true, 0},
      {"without numEffects", Kind::kText, EightEffects(), false, 8},
      {"numEffects below its sections", Kind::kText, "[sys]\nnumEffects=3\n" + EightEffects(), false, 8},
      {"another user's private file", Kind::kOthersPrivate, "[sys]\nnumEffects=8\n" + EightEffects(), true, 0},
  };
  const std::string path = home_.File("voiceeffects.ini");
  testing::WriteWholeFile(home_.File("config.ini"), "[sys]\nwizard=1\n[effects]\neff_0=Effect 7\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    if (c.kind == Kind::kFifo) {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else {
      testing::WriteWholeFile(path, c.text);
    }
    seam_.texts.clear();
    size_t shown = 99;
    hooks_.runWindow = [&](CVocilexDlg& window) {
      shown = GetServer().Config().voiceEffects.size();
      window.OnExit();
    };
    if (c.kind == Kind::kOthersPrivate) {
      // Left by an earlier run under sudo: root's file, readable only by root, in the user's
      // folder. A root test reads and writes as an ordinary user meanwhile.
      ASSERT_EQ(chmod(path.c_str(), 0600), 0);
      const bool root = geteuid() == 0;
      if (root) {
        for (const auto& entry : fs::recursive_directory_iterator(home_.Path())) {
          if (entry.path() != path) {
            ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
          }
        }
        ASSERT_EQ(chown(home_.Path().c_str(), kNobody, kNobody), 0);
        setfsuid(kNobody);
        setfsgid(kNobody);
      } else {
        ASSERT_EQ(chmod(path.c_str(), 0), 0);
      }
      // The sound server's socket is root's too: the start ends after the configuration.
      EXPECT_EQ(RunVocilex({"--no-window"}, hooks_), 0);
      setfsuid(0);
      setfsgid(0);
      chmod(path.c_str(), 0600);
    } else {
      EXPECT_EQ(RunVocilex({}, hooks_), 0);
    }
    if (c.kind == Kind::kFifo) {
      EXPECT_EQ(fs::status(path).type(), fs::file_type::fifo);
    } else {
      EXPECT_TRUE(testing::ReadWholeFile(path) == c.text) << "the file changed";
    }
    size_t named = 0;
    for (const std::string& text : seam_.texts) named += text.find(path) != std::string::npos ? 1 : 0;
    EXPECT_EQ(named, c.named ? 1u : 0u);
    if (c.kind != Kind::kOthersPrivate) {
      EXPECT_EQ(shown, c.effectsShown);
    }
  }
}

// The fun sounds config.ini holds, as "name=file".
std::vector<std::string> StoredFunSounds() {
  IniConfig config;
  config.LoadEmotics();
  std::vector<std::string> names;
  for (const FunSound& sound : config.funSounds) names.push_back(sound.name + "=" + sound.file);
  return names;
}

// A sound dropped on the window joins the fun sounds in a free slot; what is not a sound file
// that can be stored is refused with the reason, and nothing is copied or listed.
TEST_F(StartupTest, ADroppedSoundTakesAFreeSlotAndOnlyRealSoundsAreTaken) {
  testing::WriteWholeFile(home_.File("config.ini"),
                          "[sys]\nwizard=1\n[emotics]\nnum=2\nfile_0=Hello.wav\nname_0=Hello\n"
                          "file_1=Bye.wav\nname_1=Bye\n");
  const codec_test::PcmLayout mono;
  const std::vector<uint8_t> image = codec_test::WavImage(mono, codec_test::SinePcm(mono, 4410, 440.0, 0.5));
  const std::string wav(image.begin(), image.end());
  fs::create_directories(home_.File("drops"));
  auto drop = [&](const std::string& name) { return home_.File("drops/" + name); };
  testing::WriteWholeFile(drop("Laugh.wav"), wav);
  testing::WriteWholeFile(drop("notes.wav"), "this is a text file\n");
  testing::WriteWholeFile(drop("two\nlines.wav"), wav);
  fs::create_symlink(drop("Laugh.wav"), drop("Linked.wav"));
  fs::create_symlink("/dev/zero", drop("Zero.wav"));
  const std::string own = home_.File("emoticsounds/own_sounds/");

  hooks_.runWindow = [&](CVocilexDlg& window) {
    EXPECT_TRUE(window.ImportOwnSound(drop("Laugh.wav")));
    EXPECT_TRUE(window.ImportOwnSound(drop("Laugh.wav"))) << "a second drop keeps its slot";

    EXPECT_FALSE(window.ImportOwnSound(drop("notes.wav")));
    EXPECT_TRUE(seam_.Shown(drop("notes.wav")));
    EXPECT_FALSE(window.ImportOwnSound(drop("two\nlines.wav")));
    EXPECT_TRUE(seam_.Shown("cannot be used"));
    EXPECT_FALSE(window.ImportOwnSound(drop("Zero.wav")));
    EXPECT_TRUE(window.ImportOwnSound(drop("Linked.wav")));
    window.OnExit();
  };
  EXPECT_EQ(RunVocilex({}, hooks_), 0);

  const std::vector<std::string> names = StoredFunSounds();
  EXPECT_EQ(names, (std::vector<std::string>{"Hello=Hello.wav", "Bye=Bye.wav", "Laugh=own_sounds\\Laugh.wav",
                                             "Linked=own_sounds\\Linked.wav"}));
  std::vector<std::string> copied;
  for (const auto& entry : fs::directory_iterator(own)) copied.push_back(entry.path().filename());
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"Laugh.wav", "Linked.wav"}));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(own + "Linked.wav"))) << "a link is copied as its file";
  EXPECT_EQ(testing::ReadWholeFile(own + "Linked.wav"), wav);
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

// A service that answers the calls whose settings the client stores. It runs in a thread of its
// own, so the client's blocking calls from the main thread get their replies.
class AnsweringService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.vocilex.IVocilexControl")

 public slots:
  void EffectSelect(uint, const QString&) {}
  void MonitorSetVol(ushort) {}
  void BackSetVolume(uint, ushort) {}
};

class AnsweringServiceOnBus {
 public:
  AnsweringServiceOnBus() {
    service_->moveToThread(&thread_);
    thread_.start();
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
    registered_ = bus.registerObject(kControlObjectPath, service_.get(), QDBusConnection::ExportAllSlots) &&
                  bus.registerService(QLatin1String(kServerBusName));
  }
  ~AnsweringServiceOnBus() {
    QDBusConnection(kConnection).unregisterService(QLatin1String(kServerBusName));
    QDBusConnection::disconnectFromBus(kConnection);
    thread_.quit();
    thread_.wait();
  }
  bool Registered() const { return registered_; }

 private:
  static constexpr const char* kConnection = "answering-service";
  QThread thread_;
  std::unique_ptr<AnsweringService> service_ = std::make_unique<AnsweringService>();
  bool registered_ = false;
};

size_t BoxesNaming(const testing::RecordingSeam& seam, const std::string& part) {
  return static_cast<size_t>(std::count_if(seam.texts.begin(), seam.texts.end(), [&](const std::string& text) {
    return text.find(part) != std::string::npos;
  }));
}

// Picking, in the running GUI, a voice effect that another program added to voiceeffects.ini
// meanwhile keeps that effect in the file the slot now names it from.
TEST_F(StartupTest, PickingAnEffectAnotherProgramAddedKeepsIt) {
  InitDataFolders(home_.Path());
  const std::string effects = home_.File("voiceeffects.ini");
  const std::string two =
      "[veff_0]\nname=Robot\n[veff_0_effect]\nvst=Lurvane\n[veff_1]\nname=Giant\n[veff_1_effect]\nvst=Lurvane\n";
  testing::WriteWholeFile(effects, "[sys]\nnumEffects=2\n" + two);
  testing::WriteWholeFile(home_.File("config.ini"), "[sys]\nwizard=1\n[effects]\neff_0=Robot\n");
  AnsweringServiceOnBus service;
  ASSERT_TRUE(service.Registered());
  CVocilexServer client;
  client.ReloadConfig();
  ASSERT_TRUE(client.IsConnected());

  testing::WriteWholeFile(effects,
                          "[sys]\nnumEffects=3\n" + two + "[veff_2]\nname=Echo\n[veff_2_effect]\nvst=Lurvane\n");
  client.EffectSelect(1, "Echo");
  IniConfig loaded;
  loaded.LoadAll();
  EXPECT_EQ(loaded.effectNames[1], "Echo");
  ASSERT_EQ(loaded.voiceEffects.size(), 3u) << testing::ReadWholeFile(effects);
  EXPECT_EQ(loaded.FindVoiceEffect("Echo"), 2);
}

// Settings changed while the program folder's disk is full: the user is told once, naming the
// file, and the previous file stays whole; the trouble is told again only after it had ended.
TEST_F(StartupTest, AFullDiskIsToldOnceAndKeepsThePreviousSettings) {
  const std::string folder = home_.File("full");
  fs::create_directories(folder);
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "a small file system cannot be mounted here (" << std::strerror(errno) << ")";
  }
  struct Unmount {
    std::string folder;
    ~Unmount() { umount2(folder.c_str(), MNT_DETACH); }
  } unmount{folder};
  setenv("VOCILEX_HOME", folder.c_str(), 1);
  InitDataFolders(folder + "/");
  const std::string config = folder + "/config.ini";
  testing::WriteWholeFile(config, "[sys]\nwizard=1\n");
  auto fillDisk = [&] {
    const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, "x", 1) > 0) {
    }
    close(fd);
  };

  AnsweringServiceOnBus service;
  ASSERT_TRUE(service.Registered());
  InstallConfigFileErrorBoxes();
  CVocilexServer client;
  client.ReloadConfig();
  ASSERT_TRUE(client.IsConnected());
  client.MonitorSetVol(90);
  const std::string before = testing::ReadWholeFile(config);
  ASSERT_NE(before.find("monitorVol=90\n"), std::string::npos);

  fillDisk();
  for (int volume : {80, 70, 60}) client.MonitorSetVol(static_cast<uint16_t>(volume));
  client.BackSetVolume(0, 50);
  client.BackSetVolume(1, 40);
  EXPECT_EQ(testing::ReadWholeFile(config), before);
  ASSERT_EQ(BoxesNaming(seam_, config), 1u);
  EXPECT_TRUE(seam_.Shown(Win32ErrorText(ENOSPC)));

  fs::remove(folder + "/filler");
  client.MonitorSetVol(30);
  EXPECT_NE(testing::ReadWholeFile(config).find("monitorVol=30\n"), std::string::npos);
  fillDisk();
  client.MonitorSetVol(20);
  EXPECT_EQ(BoxesNaming(seam_, config), 2u);
  SetConfigFileReporter(nullptr);
}

// A dropped sound whose file name an earlier drop has taken, but which holds another sound,
// keeps both: it gets a free name and a slot of its own. The same sound dropped again keeps the
// slot it has.
TEST_F(StartupTest, ADifferentSoundOfATakenNameGetsANameOfItsOwn) {
  testing::WriteWholeFile(home_.File("config.ini"), "[sys]\nwizard=1\n");
  const codec_test::PcmLayout mono;
  auto sine = [&](double seconds, double frequency) {
    const std::vector<uint8_t> image =
        codec_test::WavImage(mono, codec_test::SinePcm(mono, static_cast<size_t>(seconds * mono.rate), frequency, 0.5));
    return std::string(image.begin(), image.end());
  };
  const std::string high = sine(1, 800), low = sine(2, 300);
  fs::create_directories(home_.File("drops/other"));
  testing::WriteWholeFile(home_.File("drops/Beep.wav"), high);
  testing::WriteWholeFile(home_.File("drops/other/Beep.wav"), low);

  hooks_.runWindow = [&](CVocilexDlg& window) {
    for (const char* drop : {"drops/Beep.wav", "drops/other/Beep.wav", "drops/Beep.wav", "drops/other/Beep.wav"}) {
      SCOPED_TRACE(drop);
      EXPECT_TRUE(window.ImportOwnSound(home_.File(drop)));
    }
    EXPECT_EQ(window.Controls().funSounds->GetCount(), 2);
    window.OnExit();
  };
  EXPECT_EQ(RunVocilex({}, hooks_), 0);

  const std::vector<std::string> names = StoredFunSounds();
  EXPECT_EQ(names, (std::vector<std::string>{"Beep=own_sounds\\Beep.wav", "Beep 2=own_sounds\\Beep 2.wav"}));
  const std::string own = home_.File("emoticsounds/own_sounds/");
  EXPECT_TRUE(testing::ReadWholeFile(own + "Beep.wav") == high) << "the first sound stays";
  EXPECT_TRUE(testing::ReadWholeFile(own + "Beep 2.wav") == low);
  EXPECT_EQ(std::distance(fs::directory_iterator(own), fs::directory_iterator()), 2);
}

// The list holds no more fun sounds than the service has slots for: a drop past them says so
// and changes nothing. A drop whose new list cannot be saved says so too (the settings file's
// box the first time, the drop's own box while the trouble lasts), and keeps no copy.
TEST_F(StartupTest, DropsStopAtTheServicesSlotsAndAFailedSaveIsTold) {
  std::string emotics = "[emotics]\nnum=59\n";
  for (int i = 0; i < 59; ++i) {
    const std::string n = std::to_string(i);
    emotics += "name_" + n + "=S" + n + "\nfile_" + n + "=S" + n + ".wav\n";
  }
  testing::WriteWholeFile(home_.File("config.ini"), "[sys]\nwizard=1\n" + emotics);
  // The skin's list could show more sounds than the service has slots: the slots are the limit.
  const std::string skin = home_.File("skins/english/Default.sdf");
  std::string skinText = testing::ReadWholeFile(skin);
  ASSERT_NE(skinText.find("[EmList]\n"), std::string::npos);
  skinText.replace(skinText.find("[EmList]\n"), 9, "[EmList]\nmax_items = 100\n");
  testing::WriteWholeFile(skin, skinText);
  const codec_test::PcmLayout mono;
  const std::vector<uint8_t> image = codec_test::WavImage(mono, codec_test::SinePcm(mono, 4410, 440.0, 0.5));
  fs::create_directories(home_.File("drops"));
  for (const char* name : {"Sixtieth.wav", "Sixty-first.wav", "Unsaved.wav", "Unsaved again.wav"})
    testing::WriteWholeFile(home_.File(std::string("drops/") + name), std::string(image.begin(), image.end()));
  const std::string own = home_.File("emoticsounds/own_sounds/");
  const std::string config = home_.File("config.ini");

  hooks_.runWindow = [&](CVocilexDlg& window) {
    EXPECT_TRUE(window.ImportOwnSound(home_.File("drops/Sixtieth.wav")));
    EXPECT_FALSE(window.ImportOwnSound(home_.File("drops/Sixty-first.wav")));
    EXPECT_TRUE(seam_.Shown("All Fun Sound Slots occupied"));
    EXPECT_EQ(window.Controls().funSounds->GetCount(), 60);

    // Another program leaves one fun sound; then the program folder cannot take a new
    // config.ini, while the sounds' folder can take files.
    ini::IniDocument oneSound = ini::IniDocument::Parse(testing::ReadWholeFile(config));
    oneSound.DeleteSection("emotics");
    oneSound.Set("emotics", "num", "1");
    oneSound.Set("emotics", "name_0", "Hello");
    oneSound.Set("emotics", "file_0", "Hello.wav");
    testing::WriteWholeFile(config, oneSound.Serialize());
    const std::string before = testing::ReadWholeFile(config);
    const bool root = geteuid() == 0;
    ASSERT_EQ(chmod(home_.Path().c_str(), root ? 0755 : 0555), 0);
    if (root) {
      ASSERT_EQ(chown(home_.File("emoticsounds").c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(chown(own.c_str(), kNobody, kNobody), 0);
      setfsuid(kNobody);
      setfsgid(kNobody);
    }
    seam_.texts.clear();
    EXPECT_FALSE(window.ImportOwnSound(home_.File("drops/Unsaved.wav")));
    EXPECT_FALSE(window.ImportOwnSound(home_.File("drops/Unsaved again.wav")));
    setfsuid(0);
    setfsgid(0);
    chmod(home_.Path().c_str(), 0755);
    EXPECT_EQ(BoxesNaming(seam_, config), 2u) << ::testing::PrintToString(seam_.texts);
    EXPECT_EQ(testing::ReadWholeFile(config), before);
    EXPECT_FALSE(fs::exists(own + "Unsaved.wav"));
    EXPECT_FALSE(fs::exists(own + "Unsaved again.wav"));
    window.OnExit();
  };
  EXPECT_EQ(RunVocilex({}, hooks_), 0);
  EXPECT_FALSE(fs::exists(own + "Sixty-first.wav"));
}

}  // namespace
}  // namespace vocilex

#include "startup_test.moc"

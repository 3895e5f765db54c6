// Every way the running program saves the user's settings, against the real service, while
// another program changes config.ini: gone, empty, cut inside a section, a key or a value, or
// without its last line end (that program finishing while the save waits, or never), or already
// replaced whole. Each save keeps every setting and fun sound known before with its whole value,
// keeps the other program's finished change and saves the user's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/base/testing/in_place_writer.h"
#include "audio/base/testing/when_a_save_waits.h"
#include "audio/codec/test_support.h"
#include "audio/config/ini_config.h"
#include "audio/config/voice_effect_info.h"
#include "gui/options/effect_editor/effect_editor.h"
#include "gui/options/effects_page/effects_page.h"
#include "gui/options/sheet/options_page.h"
#include "gui/options/sheet/options_sheet.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_app.h"
#include "gui/shell/vocilex_server_client.h"
#include "gui/testing/window_on_service_test.h"
#include "platform/ini/ini_file.h"
#include "service/dbus/bus_names.h"

namespace vocilex::e2e {
namespace {

namespace fs = std::filesystem;
using testing::InPlaceWriter;
using testing::WhenASaveWaits;

// Longer than a click would wait for, shorter than a save waits for a whole reading.
constexpr std::chrono::milliseconds kOtherProgramsPause{300};

constexpr char kConfig[] =
    "[sys]\nwizard=1\nlang=en\nlogLevelCli=4\nlogLevelSrv=3\n"
    "[sound_0]\nfile=rain.wav\ndescr=Hum\nvolume=55\n"
    "[emotics]\nnum=2\nfile_0=Hello.wav\nname_0=Hello\nfile_1=Bye.wav\nname_1=Bye\n"
    "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n"
    "[monitors]\nmonitorOn=1\nmonitorVol=35\ntestVolVEff=20\ntestVolBack=20\ntestVolEmotic=20\n"
    "[Shortcuts]\nStop=Ctrl+Num +\n";

enum class How { kInPlace, kRemoved, kReplaced };

struct FileState {
  const char* name;
  How how;
  std::function<size_t(const std::string& text)> pauseAt;
};

size_t Before(const std::string& text, const char* what) { return text.find(what); }

const std::vector<FileState> kConfigStates = {
    {"missing", How::kRemoved, nullptr},
    {"0 bytes", How::kInPlace, [](const std::string&) { return size_t{0}; }},
    {"cut inside a section", How::kInPlace, [](const std::string& t) { return Before(t, "monitorVol="); }},
    {"cut inside a key", How::kInPlace, [](const std::string& t) { return Before(t, "orVol="); }},
    {"cut inside a value", How::kInPlace, [](const std::string& t) { return Before(t, "Num +"); }},
    {"no final line end", How::kInPlace, [](const std::string& t) { return t.size() - 1; }},
    {"replaced whole", How::kReplaced, nullptr},
};

struct Setting {
  std::string section, key, value;
};

// What the user changed: settings, and a fun sound added ("name=file").
struct UserChange {
  std::vector<Setting> settings;
  std::string sound;
};

std::vector<std::string> FunSoundsOf(const ini::IniDocument& config) {
  std::vector<std::string> sounds;
  const int count = std::stoi(config.Get("emotics", "num").value_or("0"));
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    sounds.push_back(config.Get("emotics", "name_" + n).value_or("?") + "=" +
                     config.Get("emotics", "file_" + n).value_or("?"));
  }
  std::sort(sounds.begin(), sounds.end());
  return sounds;
}

// Every file state, with the other program finishing its write or never; n numbers the cases.
// Stops at the first case that fails, showing the file.
void ForEachCase(const std::vector<FileState>& states,
                 const std::function<void(const FileState& state, bool finishes, int n)>& run) {
  int n = 0;
  for (const FileState& state : states) {
    for (bool finishes : {true, false}) {
      if (state.how == How::kReplaced && !finishes) continue;
      SCOPED_TRACE(std::string(state.name) + (finishes ? ", finished" : ", never finished"));
      run(state, finishes, ++n);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The other program writing its version of config.ini, and caught in one of the file states.
class OtherProgram {
 public:
  OtherProgram(std::string path, const FileState& state, std::string version)
      : path_(std::move(path)), state_(state), version_(std::move(version)) {}
  ~OtherProgram() { Stop(); }

  // Puts the file in its state; a replacement waits for Finish when `replaceLater`.
  void Start(bool replaceLater) {
    if (state_.how == How::kRemoved) fs::remove(path_);
    if (state_.how == How::kReplaced && !replaceLater) Replace();
    if (state_.how == How::kInPlace) {
      inPlace_ = std::make_unique<InPlaceWriter>(path_, version_, state_.pauseAt(version_));
    }
  }
  void Finish() {
    if (inPlace_) inPlace_->Finish();
    if (state_.how != How::kInPlace) Replace();
  }
  // Finishes once the next save has waited a while for the file to read whole.
  void FinishDuringTheNextSave() {
    if (state_.how != How::kReplaced)
      waiter_.emplace(
          ini::LockPathFor(path_), [this] { Finish(); }, kOtherProgramsPause);
  }
  // From now on what it writes in place goes to the file it opened, which a save has replaced.
  void Stop() {
    waiter_.reset();
    if (inPlace_) inPlace_->Finish();
  }

 private:
  void Replace() const {
    testing::WriteWholeFile(path_ + ".new", version_);
    fs::rename(path_ + ".new", path_);
  }

  std::string path_;
  const FileState& state_;
  std::string version_;
  std::unique_ptr<InPlaceWriter> inPlace_;
  std::optional<WhenASaveWaits> waiter_;
};

class SettingsSavesTest : public WindowOnServiceTest {
 protected:
  void SetUp() override {
    WindowOnServiceTest::SetUp();
    testing::WriteWholeFile(home_.File("config.ini"), kConfig);
    const codec_test::PcmLayout mono;
    const std::vector<uint8_t> image = codec_test::WavImage(mono, codec_test::SinePcm(mono, 4410, 440.0, 0.5));
    sound_.assign(image.begin(), image.end());
    fs::create_directories(home_.File("drops"));
    UseProgramFolder();
  }

  std::string ConfigPath() const { return home_.File("config.ini"); }

  // The other program's version of `text`: a plain setting changed and a fun sound added.
  static std::string OthersVersion(const std::string& text, int n) {
    ini::IniDocument config = ini::IniDocument::Parse(text);
    config.Set("sound_0", "descr", "Other " + std::to_string(n));
    const int count = std::stoi(config.Get("emotics", "num").value_or("0"));
    config.Set("emotics", "num", std::to_string(count + 1));
    config.Set("emotics", "file_" + std::to_string(count), "bell" + std::to_string(n) + ".wav");
    config.Set("emotics", "name_" + std::to_string(count), "Bell" + std::to_string(n));
    return config.Serialize();
  }

  // What a save path checks once its save is done: the file as it was at the start, the case's
  // number and whether the other program's change is to be kept.
  using Check = std::function<void(const std::string& start, int n, bool othersKept)>;
  // Makes the user's change number n and saves it, calling `beforeTheOk` just before the click
  // that saves.
  using Save = std::function<Check(CVocilexDlg&, int n, const std::function<void()>& beforeTheOk)>;

  // When the other program writes, seen from a save that the user starts with a click.
  enum class OtherWrite {
    kFinishingDuringTheSave,  // caught in its state before the user's change, finishing while the save waits
    kFinishingBeforeTheOk,    // caught before, finishing just before the user's click
    kStartingBeforeTheOk,     // starting just before the click, finishing while the save waits
  };

  // Runs every state of the file at `path` with `save`; othersVersion(start, n) is what the other
  // program writes.
  static void RunFileStates(CVocilexDlg& window, const std::string& path, const std::vector<FileState>& states,
                            const std::function<std::string(const std::string&, int)>& othersVersion, OtherWrite when,
                            const Save& save) {
    ForEachCase(states, [&](const FileState& state, bool finishes, int n) {
      const std::string start = testing::ReadWholeFile(path);
      OtherProgram other(path, state, othersVersion(start, n));
      const auto begin = [&] {
        // An Options sheet opened meanwhile holds the file as it was before a replacement.
        other.Start(when == OtherWrite::kFinishingBeforeTheOk);
        if (finishes && when != OtherWrite::kFinishingBeforeTheOk) other.FinishDuringTheNextSave();
      };
      std::function<void()> beforeTheOk = [] {};
      if (when == OtherWrite::kStartingBeforeTheOk) {
        beforeTheOk = begin;
      } else {
        begin();
        if (finishes && when == OtherWrite::kFinishingBeforeTheOk) beforeTheOk = [&] { other.Finish(); };
      }
      const Check check = save(window, n, beforeTheOk);
      other.Stop();
      check(start, n, finishes);
    });
  }

  // The same for config.ini, where `save` returns the user's change.
  void RunStates(CVocilexDlg& window, bool finishesBeforeTheSave,
                 const std::function<UserChange(CVocilexDlg&, int n, const std::function<void()>& finish)>& save) {
    RunFileStates(window, ConfigPath(), kConfigStates, OthersVersion,
                  finishesBeforeTheSave ? OtherWrite::kFinishingBeforeTheOk : OtherWrite::kFinishingDuringTheSave,
                  [&](CVocilexDlg& w, int n, const std::function<void()>& finish) -> Check {
                    const UserChange change = save(w, n, finish);
                    return [this, change](const std::string& start, int number, bool othersKept) {
                      ExpectKept(start, number, othersKept, change);
                    };
                  });
  }

  // Every setting of `start` is in config.ini with its whole value: the user's where the user
  // changed it, else the other program's where it finished its change, else as it was.
  void ExpectKept(const std::string& start, int n, bool othersKept, const UserChange& change) const {
    const ini::IniDocument before = ini::IniDocument::Parse(start);
    const ini::IniDocument saved = ini::IniDocument::Parse(testing::ReadWholeFile(ConfigPath()));
    for (const std::string& section : before.SectionNames()) {
      if (section == "emotics") continue;
      for (const std::string& key : before.Keys(section)) {
        std::string expected = *before.Get(section, key);
        if (othersKept && section == "sound_0" && key == "descr") expected = "Other " + std::to_string(n);
        for (const Setting& mine : change.settings) {
          if (mine.section == section && mine.key == key) expected = mine.value;
        }
        EXPECT_EQ(saved.Get(section, key), expected) << section << "/" << key;
      }
    }
    std::vector<std::string> sounds = FunSoundsOf(before);
    if (othersKept) sounds.push_back("Bell" + std::to_string(n) + "=bell" + std::to_string(n) + ".wav");
    if (!change.sound.empty()) sounds.push_back(change.sound);
    std::sort(sounds.begin(), sounds.end());
    EXPECT_EQ(FunSoundsOf(saved), sounds);
  }

  // Runs `act` on the Options sheet the window opens, once it is on the screen.
  static void WithOptions(CVocilexDlg& window, const std::function<void(COptionsSheet&)>& act) {
    QTimer::singleShot(0, &window, [&] {
      auto* sheet = qobject_cast<COptionsSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      act(*sheet);
      // A step that failed leaves the sheet open: the test goes on to report it.
      if (sheet->isVisible()) sheet->CancelButton()->click();
    });
    window.OnOptions();
  }

  std::string sound_;
};

TEST_F(SettingsSavesTest, EverySavePathKeepsTheFileWholeWhateverAnotherProgramDoesToIt) {
  const struct {
    const char* path;
    bool finishesBeforeTheSave;
    std::function<UserChange(CVocilexDlg&, int, const std::function<void()>&)> save;
  } paths[] = {
      {"a drop", false,
       [&](CVocilexDlg& window, int n, const std::function<void()>&) {
         const std::string name = "Drop" + std::to_string(n);
         const std::string file = home_.File("drops/" + name + ".wav");
         testing::WriteWholeFile(file, sound_);
         QMimeData data;
         data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
         QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(&window, &enter);
         QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(&window, &drop);
         EXPECT_TRUE(drop.isAccepted());
         return UserChange{{}, name + "=own_sounds\\" + name + ".wav"};
       }},
      {"the monitor button", false,
       [](CVocilexDlg& window, int, const std::function<void()>&) {
         CFFButton* monitor = window.Controls().monitor;
         const bool on = monitor->GetCheck() == 0;
         monitor->SetCheck(on ? 1 : 0);
         emit monitor->clicked();
         return UserChange{{{"monitors", "monitorOn", on ? "1" : "0"}}, ""};
       }},
      {"a background slider", false,
       [](CVocilexDlg& window, int n, const std::function<void()>&) {
         CFFSliderCtrl* slider = window.Controls().soundSliders[0];
         const int position = SliderPosition(n, slider->IsVertical());
         emit slider->positionChanged(position);
         return UserChange{{{"sound_0", "volume", std::to_string(SliderVolume(position, slider->IsVertical()))}}, ""};
       }},
      {"Options, OK", true,
       [](CVocilexDlg& window, int n, const std::function<void()>& finish) {
         const std::string name = "Radio " + std::to_string(n);
         WithOptions(window, [&](COptionsSheet& sheet) {
           finish();
           sheet.WorkingConfig().effectNames[2] = name;
           static_cast<COptionsPage*>(sheet.ActivePage())->SetModified(true);
           sheet.OkButton()->click();
         });
         return UserChange{{{"effects", "eff_2", name}}, ""};
       }},
      {"Options, a preview level written at once", false,
       [](CVocilexDlg& window, int n, const std::function<void()>&) {
         WithOptions(window, [&](COptionsSheet& sheet) {
           sheet.SetActivePage(1);
           auto* page = sheet.findChild<QWidget*>("backSoundsPage");
           ASSERT_NE(page, nullptr);
           auto* level = page->findChild<QSlider*>("previewLevel");
           ASSERT_NE(level, nullptr);
           level->setValue(n);
           sheet.CancelButton()->click();
         });
         return UserChange{{{"monitors", "testVolBack", std::to_string(n)}}, ""};
       }},
  };
  RunConnected([&](CVocilexDlg& window) {
    for (const auto& path : paths) {
      SCOPED_TRACE(path.path);
      RunStates(window, path.finishesBeforeTheSave, path.save);
      if (HasFailure()) {
        std::printf("--- config.ini\n%s\n", testing::ReadWholeFile(home_.File("config.ini")).c_str());
        return;
      }
    }
  });
}

// The first-start wizard saves what it asked when it ends, with the file in every state.
TEST_F(SettingsSavesTest, TheWizardKeepsTheFileWholeWhateverAnotherProgramDoesToIt) {
  ForEachCase(kConfigStates, [&](const FileState& state, bool finishes, int n) {
    ini::IniDocument firstStart = ini::IniDocument::Parse(testing::ReadWholeFile(ConfigPath()));
    firstStart.Set("sys", "wizard", "0");
    testing::WriteWholeFile(ConfigPath(), firstStart.Serialize());
    std::string start;
    std::optional<OtherProgram> other;
    const std::string input = "Wizard Mic " + std::to_string(n);
    StartupHooks hooks;
    hooks.wizard = [&](IniConfig& config) {
      start = testing::ReadWholeFile(ConfigPath());
      other.emplace(ConfigPath(), state, OthersVersion(start, n));
      other->Start(false);
      if (finishes) other->FinishDuringTheNextSave();
      config.input = input;
      return true;
    };
    hooks.runWindow = [&](CVocilexDlg& window) {
      if (other) other->Stop();
      window.OnExit();
    };
    EXPECT_EQ(RunVocilex({}, hooks), 0);
    ExpectKept(start, n, finishes, UserChange{{{"sys", "wizard", "1"}, {"soundcards", "input", input}}, ""});
  });
}

// Another program adds a fun sound while the user adds one on a full list: both are kept, and
// the user is told which one cannot play. The sheet shows every sound afterwards, so deleting one
// deletes that one only.
TEST_F(SettingsSavesTest, AMergePastTheSlotsKeepsEverySoundAndSaysWhichCannotPlay) {
  ini::IniDocument config = ini::IniDocument::Parse(kConfig);
  config.DeleteSection("emotics");
  config.Set("emotics", "num", "59");
  for (int i = 0; i < 59; ++i) {
    config.Set("emotics", "file_" + std::to_string(i), "S" + std::to_string(i) + ".wav");
    config.Set("emotics", "name_" + std::to_string(i), "S" + std::to_string(i));
  }
  testing::WriteWholeFile(ConfigPath(), config.Serialize());
  RunConnected([&](CVocilexDlg& window) {
    WithOptions(window, [&](COptionsSheet& sheet) {
      ini::IniDocument others = ini::IniDocument::Parse(testing::ReadWholeFile(ConfigPath()));
      others.Set("emotics", "num", "60");
      others.Set("emotics", "file_59", "Theirs.wav");
      others.Set("emotics", "name_59", "Theirs");
      testing::WriteWholeFile(ConfigPath() + ".new", others.Serialize());
      fs::rename(ConfigPath() + ".new", ConfigPath());
      sheet.WorkingConfig().funSounds.push_back({"Mine", "Mine.wav"});
      static_cast<COptionsPage*>(sheet.ActivePage())->SetModified(true);
      seam_.texts.clear();
      sheet.OkButton()->click();
    });
    std::vector<std::string> sounds = FunSoundsOf(ini::IniDocument::Parse(testing::ReadWholeFile(ConfigPath())));
    EXPECT_EQ(sounds.size(), 61u);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Theirs=Theirs.wav"), sounds.end());
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Mine=Mine.wav"), sounds.end());
    EXPECT_TRUE(seam_.Shown("cannot play")) << ::testing::PrintToString(seam_.texts);
    EXPECT_TRUE(seam_.Shown("Theirs (Theirs.wav)")) << ::testing::PrintToString(seam_.texts);

    WithOptions(window, [&](COptionsSheet& sheet) {
      sheet.SetActivePage(2);
      auto* used = sheet.findChild<QTreeWidget*>("usedSounds");
      ASSERT_NE(used, nullptr);
      EXPECT_EQ(used->topLevelItemCount(), 61);
      used->setCurrentItem(used->topLevelItem(0));
      sheet.findChild<QPushButton*>("deleteUsed")->click();
      sheet.OkButton()->click();
    });
    sounds = FunSoundsOf(ini::IniDocument::Parse(testing::ReadWholeFile(ConfigPath())));
    EXPECT_EQ(sounds.size(), 60u);
    EXPECT_EQ(std::find(sounds.begin(), sounds.end(), "S0=S0.wav"), sounds.end());
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "S1=S1.wav"), sounds.end());
  });
}

// voiceeffects.ini: Tremolo with ten non-zero values, Crystal with a picture, an effect and a
// filter. The other program changes a value of Tremolo and adds a Whisper; the user edits
// Crystal. The file is cut inside Tremolo's plug-in section, inside Crystal's picture key and
// inside the new effect's name.
const std::vector<FileState> kVoiceEffectStates = {
    {"missing", How::kRemoved, nullptr},
    {"0 bytes", How::kInPlace, [](const std::string&) { return size_t{0}; }},
    {"cut inside a plug-in section", How::kInPlace, [](const std::string& t) { return Before(t, "param_2="); }},
    {"cut inside a key", How::kInPlace, [](const std::string& t) { return Before(t, "ic=crystal") + 1; }},
    {"cut inside a value", How::kInPlace, [](const std::string& t) { return t.rfind("name=Whi") + 8; }},
    {"no final line end", How::kInPlace, [](const std::string& t) { return t.size() - 1; }},
    {"replaced whole", How::kReplaced, nullptr},
};

constexpr const char* kKinds[] = {"effect", "filter", "equalizer"};

std::string VoiceEffectsFile() {
  std::string tremolo = "[veff_0_effect]\nvst=Lurvane\nnumParams=10\n";
  for (int i = 0; i < 10; ++i) tremolo += "param_" + std::to_string(i) + "=" + std::to_string(0.1f * (i + 1)) + "\n";
  return "[sys]\nnumEffects=2\n[veff_0]\nname=Tremolo\npic=tremolo\n" + tremolo +
         "[veff_0_filter]\nvst=\nnumParams=0\n[veff_0_equalizer]\nvst=\nnumParams=0\n"
         "[veff_1]\nname=Crystal\npic=crystal\n[veff_1_effect]\nvst=Lurvane\nnumParams=2\n"
         "param_0=0.500000\nparam_1=0.750000\n[veff_1_filter]\nvst=Bravulon\nnumParams=1\nparam_0=0.250000\n"
         "[veff_1_equalizer]\nvst=\nnumParams=0\n";
}

// One entry as text: its picture and, per plug-in kind, the plug-in, the count and each value
// ("?" for what is missing).
std::string EntryText(const ini::IniDocument& file, const std::string& section) {
  std::string text = "pic=" + file.Get(section, "pic").value_or("?");
  for (const char* kind : kKinds) {
    const std::string kindSection = section + "_" + kind;
    text += std::string(" | ") + kind + ": " + file.Get(kindSection, "vst").value_or("?");
    const std::string count = file.Get(kindSection, "numParams").value_or("?");
    text += " " + count + ":";
    for (int i = 0; count != "?" && i < std::stoi(count); ++i) {
      const std::optional<std::string> value = file.Get(kindSection, "param_" + std::to_string(i));
      text += " " + (value ? std::to_string(std::stof(*value)) : std::string("?"));
    }
  }
  return text;
}

std::string EntryText(const VoiceEffectInfo& entry) {
  std::string text = "pic=" + entry.pic;
  const VstSlotInfo* plugIns[] = {&entry.effect, &entry.filter, &entry.equalizer};
  for (int k = 0; k < 3; ++k) {
    text +=
        std::string(" | ") + kKinds[k] + ": " + plugIns[k]->vst + " " + std::to_string(plugIns[k]->params.size()) + ":";
    for (const VstParam& param : plugIns[k]->params) text += " " + std::to_string(param.value);
  }
  return text;
}

// Every entry of the file by name.
std::map<std::string, std::string> VoiceEffectsOf(const std::string& text) {
  const ini::IniDocument file = ini::IniDocument::Parse(text);
  std::map<std::string, std::string> entries;
  const int count = std::stoi(file.Get("sys", "numEffects").value_or("0"));
  for (int i = 0; i < count; ++i) {
    const std::string section = "veff_" + std::to_string(i);
    entries[file.Get(section, "name").value_or("?")] = EntryText(file, section);
  }
  return entries;
}

// The other program's version: a value of Tremolo changed and "Whisper n" added.
std::string OthersVoiceEffects(const std::string& text, int n) {
  ini::IniDocument file = ini::IniDocument::Parse(text);
  const int count = std::stoi(file.Get("sys", "numEffects").value_or("0"));
  for (int i = 0; i < count; ++i) {
    const std::string section = "veff_" + std::to_string(i);
    if (file.Get(section, "name") == "Tremolo") file.Set(section + "_effect", "param_1", std::to_string(0.01f * n));
  }
  const std::string added = "veff_" + std::to_string(count);
  file.Set("sys", "numEffects", std::to_string(count + 1));
  file.Set(added, "name", "Whisper " + std::to_string(n));
  file.Set(added, "pic", "whisper");
  file.Set(added + "_effect", "vst", "Lurvane");
  file.Set(added + "_effect", "numParams", "1");
  file.Set(added + "_effect", "param_0", "0.250000");
  file.Set(added + "_filter", "vst", "");
  file.Set(added + "_filter", "numParams", "0");
  file.Set(added + "_equalizer", "vst", "");
  file.Set(added + "_equalizer", "numParams", "0");
  return file.Serialize();
}

// The effect test server the effect editor plays through, registered for the test's folder.
class TestServerForTheEditor {
 public:
  TestServerForTheEditor() { registered_ = QProcess::execute(Program(), {"/RegServer"}) == 0; }
  ~TestServerForTheEditor() {
    GetServer().TestCloseObject();
    const QDBusReply<uint> pid =
        QDBusConnection::sessionBus().interface()->servicePid(QLatin1String(kTestServerBusName));
    if (pid.isValid() && pid.value() > 0) ::kill(static_cast<pid_t>(pid.value()), SIGKILL);
    QProcess::execute(Program(), {"/UnregServer"});
  }
  bool Registered() const { return registered_; }

 private:
  static QString Program() { return QString::fromStdString(std::string(VOCILEX_STAGE_DIR) + "/VocilexTstSrv"); }
  bool registered_ = false;
};

// The user edits Crystal on the voice-effects page (through the effect editor or a stand-in that
// only renames it) and presses OK in Options; the file is in each state from before Options
// opens, or from just before the OK. Every effect known before stays complete, the other
// program's finished changes are kept and the user's edit is saved.
TEST_F(SettingsSavesTest, VoiceEffectEditsKeepEveryEffectWholeWhateverAnotherProgramDoesToTheFile) {
  const std::string path = home_.File("voiceeffects.ini");
  testing::WriteWholeFile(path, VoiceEffectsFile());
  for (const auto& [folder, plugIn] : {std::pair{"Effects", "Lurvane"}, std::pair{"Filters", "Bravulon"}}) {
    fs::create_directories(home_.File(folder));
    fs::copy_file(std::string(VOCILEX_STAGE_DIR) + "/Effects/" + plugIn + ".so",
                  home_.File(std::string(folder) + "/" + plugIn + ".so"));
  }
  const TestServerForTheEditor testServer;
  ASSERT_TRUE(testServer.Registered());
  using Editor = std::function<bool(CPgEffects&, VoiceEffectInfo&, int n)>;
  const struct {
    const char* path;
    Editor edit;
  } paths[] = {
      {"a rename on the voice-effects page",
       [](CPgEffects&, VoiceEffectInfo& entry, int n) {
         entry.name = "Crystal " + std::to_string(n);
         return true;
       }},
      {"the effect editor: a new name and a plug-in value",
       [](CPgEffects& page, VoiceEffectInfo& entry, int n) {
         QElapsedTimer waited;
         waited.start();
         QTimer user;
         QObject::connect(&user, &QTimer::timeout, [&] {
           auto* dialog = qobject_cast<CEditEffect*>(QApplication::activeModalWidget());
           if (dialog == nullptr) return;
           if (waited.elapsed() > 30000) {
             ADD_FAILURE() << "the effect editor did not start its live test";
             user.stop();
             dialog->reject();
           }
           if (!dialog->Started() || dialog->LoadPending()) return;
           user.stop();
           std::vector<VstParam> values;
           GetServer().TestVeGetParams(0, values);
           if (!values.empty()) values[0].value = 0.01f * n;
           GetServer().TestVeSetParams(0, values);
           dialog->NameEdit()->setText(QString::fromStdString("Crystal " + std::to_string(n)));
           dialog->OkButton()->click();
         });
         user.start(20);
         return EditVoiceEffect(&page, false, entry, page.OptionsSheet().SavedConfig(),
                                page.OptionsSheet().WorkingConfig());
       }},
  };
  RunConnected([&](CVocilexDlg& window) {
    for (const auto& editPath : paths) {
      for (const OtherWrite when : {OtherWrite::kFinishingDuringTheSave, OtherWrite::kStartingBeforeTheOk}) {
        SCOPED_TRACE(std::string(editPath.path) + (when == OtherWrite::kStartingBeforeTheOk
                                                       ? ", the other program starts after the edit"
                                                       : ", Options opened while the other program writes"));
        RunFileStates(window, path, kVoiceEffectStates, OthersVoiceEffects, when,
                      [&](CVocilexDlg& w, int n, const std::function<void()>& beforeTheOk) -> Check {
                        std::string oldName;
                        VoiceEffectInfo edited;
                        SetEffectEditor([&](CPgEffects& page, VoiceEffectInfo& entry, bool) {
                          oldName = entry.name;
                          const bool ok = editPath.edit(page, entry, n);
                          edited = entry;
                          return ok;
                        });
                        WithOptions(w, [&](COptionsSheet& sheet) {
                          sheet.SetActivePage(0);
                          auto* page = sheet.findChild<CPgEffects*>();
                          ASSERT_NE(page, nullptr);
                          std::string crystal;
                          for (const VoiceEffectInfo& entry : sheet.WorkingConfig().voiceEffects) {
                            if (entry.pic == "crystal") crystal = entry.name;
                          }
                          const auto found =
                              page->List()->findItems(QString::fromStdString(crystal), Qt::MatchExactly, 0);
                          ASSERT_EQ(found.size(), 1) << crystal;
                          page->List()->setCurrentItem(found.front());
                          page->EditButton()->click();
                          beforeTheOk();
                          sheet.OkButton()->click();
                        });
                        SetEffectEditor(nullptr);
                        return [&, oldName, edited](const std::string& start, int number, bool othersKept) {
                          std::map<std::string, std::string> expected =
                              VoiceEffectsOf(othersKept ? OthersVoiceEffects(start, number) : start);
                          ASSERT_EQ(expected.count(oldName), 1u) << oldName;
                          expected.erase(oldName);
                          expected[edited.name] = EntryText(edited);
                          EXPECT_EQ(VoiceEffectsOf(testing::ReadWholeFile(path)), expected);
                        };
                      });
        if (HasFailure()) {
          std::printf("--- voiceeffects.ini\n%s\n", testing::ReadWholeFile(path).c_str());
          return;
        }
      }
    }
  });
}

}  // namespace
}  // namespace vocilex::e2e

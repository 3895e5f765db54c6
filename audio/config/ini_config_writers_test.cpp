/*
 * Checks what ends up in config.ini and voiceeffects.ini when one or more IniConfig records save
 * them, both undisturbed and while something else changes the files. Each test works in a
 * temporary folder, and most start from the same fully filled record and judge the result by
 * loading it into another record or by comparing the raw text. Other programs are played by a
 * second record, by direct file edits, by a writer that pauses halfway, or by a forked process. In
 * the contention tests the order matters: the record under test loads first, the file changes
 * behind its back, and only then does it save, so the save has to merge instead of overwrite. The
 * settings store is shared by the whole process, so tests that put new files in place by hand
 * between rounds also make it forget.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/base/paths.h"
#include "audio/base/testing/in_place_writer.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/base/testing/when_a_save_waits.h"
#include "audio/config/config_file_problems.h"
#include "audio/config/ini_config.h"
#include "audio/config/settings_store.h"
#include "platform/ini/ini_file.h"

namespace vocilex {
namespace {

using testing::InPlaceWriter;
using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WhenASaveWaits;
using testing::WriteWholeFile;
namespace fs = std::filesystem;

VoiceEffectInfo Effect(const std::string& name, std::vector<float> effectParams, const std::string& filter = "") {
  VoiceEffectInfo effect;
  effect.name = name;
  effect.pic = name + "_pic";
  effect.effect.vst = "Lurvane";
  // The writer stores only a parameter's value, so this name must not come back: after loading,
  // the round-trip test expects an empty one.
  for (float value : effectParams) effect.effect.params.push_back({value, "ignored"});
  effect.filter.vst = filter;
  effect.equalizer.vst = "Eq";
  effect.equalizer.params = {{0.125f, ""}};
  return effect;
}

// Points the program's data folders at a temporary folder before each test body, so the records
// created there read and write config.ini and voiceeffects.ini inside it and not the user's own
// settings.
class IniConfigWritersTest : public ::testing::Test {
 protected:
  void SetUp() override { InitDataFolders(folder_.Path()); }
  std::string Config() const { return ReadWholeFile(folder_.File("config.ini")); }
  std::string VoiceEffects() const { return ReadWholeFile(folder_.File("voiceeffects.ini")); }
  // A fresh start: a record saved now is the files' only writer so far.
  // Starts over, as a program started afresh on a folder without settings would.
  void RemoveFiles() const {
    fs::remove(folder_.File("config.ini"));
    fs::remove(folder_.File("voiceeffects.ini"));
    // The store is one instance for the whole process, so deleting the files does not reset it by
    // itself.
    SettingsStore::Instance().Forget();
  }
  TempFolder folder_;
};

// Keeps the list's order, so comparing the result checks the position of each effect as well as
// its presence.
std::vector<std::string> EffectNames(const std::vector<VoiceEffectInfo>& effects) {
  std::vector<std::string> names;
  for (const VoiceEffectInfo& effect : effects) names.push_back(effect.name);
  return names;
}

// Joins both fields, giving "dog=animals\dog.wav" for the first sound of the full record, so a
// name paired with the wrong file fails the comparison too.
std::vector<std::string> SoundNames(const std::vector<FunSound>& sounds) {
  std::vector<std::string> names;
  for (const FunSound& sound : sounds) names.push_back(sound.name + "=" + sound.file);
  return names;
}

// Neighbouring numbers differ on purpose where they could be mixed up: the four test volumes are 1
// to 4, the ring limits 50 and 90, the picture 64 by 32. A writer or loader that swapped two keys
// would therefore show.
IniConfig FullRecord() {
  IniConfig record;
  record.activeEffect = 1;
  record.activeBackSound = 2;
  record.wizard = true;
  record.lang = "de";
  record.helpFile = "vocilex_de.chm";
  record.skinFile = "./skins/dark/Dark.sdf";
  record.recFolder = "/home/user/Recordings";
  record.picWidth = 64;
  record.picHeight = 32;
  record.logLevelCli = 4;
  record.logLevelTst = 2;
  record.logLevelSrv = 3;
  record.logRings = true;
  record.logStretch = true;
  record.buffSizeMs = 30;
  record.buffsN = 8;
  record.ringMinMs = 50;
  record.ringMaxMs = 90;
  record.recMinVol = 5;
  // Slot 1 is left as constructed between two filled ones, and slot 2 has volume 0, so a gap and a
  // zero must both survive a save.
  record.backSounds[0] = {"rain.mp3", "rain", 40};
  record.backSounds[2] = {"birds.wav", "birds", 0};
  record.funSounds = {{"dog", "animals\\dog.wav"}, {"horn", "horn.mp3"}};
  // Slots refer to voice effects by name, not by index. The empty middle slot must stay in place,
  // or "Chipmunk" would move from slot 2 to slot 1.
  record.effectNames = {"Robot", "", "Chipmunk"};
  // The second effect has no parameters and no filter, which covers empty lists and empty names.
  // 0.333333 has just the six decimals that the file keeps.
  record.voiceEffects = {Effect("Robot", {0.5f, 0.333333f}, "Bravulon"), Effect("Chipmunk", {})};
  record.input = "USB Mic";
  record.monitor = "Headset";
  record.mixInSrc = "Microphone";
  record.monitorOn = false;
  record.listen = kListenOnly;
  record.monitorVol = 80;
  record.testVolVEff = 1;
  record.testVolBack = 2;
  record.testVolEmotic = 3;
  record.testVolEffStudio = 4;
  // Index 0 is written as VoiceEffect1 and index 16 as Stop; the key codes 112 and 107 come out as
  // "F1" and "Num +".
  record.hotKeys[0] = {kHotKeyCtrl | kHotKeyAlt, 112};
  record.hotKeys[16] = {kHotKeyCtrl, 107};
  return record;
}

TEST_F(IniConfigWritersTest, SaveThenLoadGivesEveryFieldBack) {
  IniConfig saved = FullRecord();
  ASSERT_TRUE(saved.Save());
  // A second record is used so that each value compared below has come through the files and not
  // from the memory of the record that saved them.
  IniConfig loaded;
  loaded.LoadAll();
  EXPECT_EQ(loaded.activeEffect, 1);
  EXPECT_EQ(loaded.activeBackSound, 2);
  EXPECT_TRUE(loaded.wizard);
  EXPECT_EQ(loaded.lang, "de");
  EXPECT_EQ(loaded.helpFile, saved.helpFile);
  EXPECT_EQ(loaded.skinFile, saved.skinFile);
  EXPECT_EQ(loaded.recFolder, saved.recFolder);
  EXPECT_EQ(loaded.picWidth, 64u);
  EXPECT_EQ(loaded.picHeight, 32u);
  EXPECT_EQ(loaded.logLevelCli, 4);
  EXPECT_EQ(loaded.logLevelTst, 2);
  EXPECT_EQ(loaded.logLevelSrv, 3);
  EXPECT_TRUE(loaded.logRings);
  EXPECT_TRUE(loaded.logStretch);
  EXPECT_EQ(loaded.buffSizeMs, 30);
  EXPECT_EQ(loaded.buffsN, 8);
  EXPECT_EQ(loaded.ringMinMs, 50);
  EXPECT_EQ(loaded.ringMaxMs, 90);
  EXPECT_EQ(loaded.recMinVol, 5);
  // Runs over every slot, so the ones that the full record never filled must load back unchanged
  // as well.
  for (int slot = 0; slot < kBackSoundSlots; ++slot) {
    EXPECT_EQ(loaded.backSounds[slot].file, saved.backSounds[slot].file);
    EXPECT_EQ(loaded.backSounds[slot].descr, saved.backSounds[slot].descr);
    EXPECT_EQ(loaded.backSounds[slot].volume, saved.backSounds[slot].volume);
  }
  ASSERT_EQ(loaded.funSounds.size(), 2u);
  EXPECT_EQ(loaded.funSounds[0].file, "animals\\dog.wav");
  EXPECT_EQ(loaded.funSounds[1].name, "horn");
  EXPECT_EQ(loaded.effectNames, saved.effectNames);
  ASSERT_EQ(loaded.voiceEffects.size(), 2u);
  for (size_t n = 0; n < 2; ++n) {
    const VoiceEffectInfo& a = saved.voiceEffects[n];
    const VoiceEffectInfo& b = loaded.voiceEffects[n];
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.pic, a.pic);
    for (int kind = 0; kind < 3; ++kind) {
      EXPECT_EQ(b.Slot(kind)->vst, a.Slot(kind)->vst);
      ASSERT_EQ(b.Slot(kind)->params.size(), a.Slot(kind)->params.size());
      for (size_t i = 0; i < a.Slot(kind)->params.size(); ++i) {
        // Six decimals round a value by at most half of the last place, 0.0000005, which is this
        // tolerance.
        EXPECT_NEAR(b.Slot(kind)->params[i].value, a.Slot(kind)->params[i].value, 5e-7);
        EXPECT_EQ(b.Slot(kind)->params[i].name, "");
      }
    }
  }
  EXPECT_EQ(loaded.input, "USB Mic");
  EXPECT_EQ(loaded.monitor, "Headset");
  EXPECT_EQ(loaded.mixInSrc, "Microphone");
  EXPECT_FALSE(loaded.monitorOn);
  EXPECT_EQ(loaded.listen, kListenOnly);
  EXPECT_EQ(loaded.monitorVol, 80);
  EXPECT_EQ(loaded.testVolVEff, 1);
  EXPECT_EQ(loaded.testVolBack, 2);
  EXPECT_EQ(loaded.testVolEmotic, 3);
  EXPECT_EQ(loaded.testVolEffStudio, 4);
  EXPECT_EQ(loaded.hotKeys, saved.hotKeys);
}

// Compares literal text, because a round trip alone would also pass if writer and loader changed
// the format together. The fragments that span several lines fix the order of the keys too, and
// "VoiceEffect2=" shows that an unassigned shortcut is written as an empty value instead of being
// left out.
TEST_F(IniConfigWritersTest, WrittenTextForms) {
  IniConfig record = FullRecord();
  record.Save();
  std::string config = Config();
  for (const char* line : {"[sys]\nactiveEffect=1\nactiveBackSound=2\nwizard=1\nlang=de\n", "picSize=64x32\n",
                           "logRings=1\nlogStretch=1\n", "[monitors]\nmonitorOn=0\nlisten=only\nmonitorVol=80\n",
                           "[Shortcuts]\nVoiceEffect1=Ctrl+Alt+F1\n", "Stop=Ctrl+Num +\n", "VoiceEffect2=\n",
                           "[emotics]\nnum=2\nfile_0=animals\\dog.wav\nname_0=dog\nfile_1=horn.mp3\nname_1=horn\n",
                           "[effects]\neff_0=Robot\neff_1=\neff_2=Chipmunk\n"}) {
    EXPECT_NE(config.find(line), std::string::npos) << line;
  }
  EXPECT_NE(VoiceEffects().find("[veff_0_effect]\nvst=Lurvane\nnumParams=2\nparam_0=0.500000\nparam_1=0.333333\n"
                                "[veff_0_filter]\nvst=Bravulon\nnumParams=0\n"),
            std::string::npos)
      << VoiceEffects();
  // An effect without a filter still gets the section, with an empty name and a count of 0.
  EXPECT_NE(VoiceEffects().find("[veff_1_filter]\nvst=\nnumParams=0\n"), std::string::npos);
  // A value outside the named modes: SaveMonitorsTo writes "only" for kListenOnly and "always" for
  // anything else, so 7 becomes "always".
  record.listen = static_cast<ListenMode>(7);
  record.SaveMonitors();
  EXPECT_NE(Config().find("listen=always\n"), std::string::npos);
}

TEST_F(IniConfigWritersTest, ShorterListsLeaveNoStaleSections) {
  IniConfig record = FullRecord();
  record.Save();
  record.funSounds.clear();
  record.voiceEffects.clear();
  record.Save();
  // The whole text is compared, since SaveVoiceEffectsTo clears the document before it writes. One
  // leftover veff_ section would fail here.
  EXPECT_EQ(VoiceEffects(), "[sys]\nnumEffects=0\n");
  EXPECT_NE(Config().find("[emotics]\nnum=0\n"), std::string::npos);
  // Setting num to 0 would not remove the old numbered keys; they vanish because WriteFunSounds
  // deletes the section before filling it.
  EXPECT_EQ(Config().find("file_0"), std::string::npos);

  record = FullRecord();
  record.Save();
  // Removes "Robot" from memory only, until SaveEffects below. "Chipmunk" moves from index 1 to
  // index 0, while its slot still finds it by name.
  record.RemoveEffect(0);
  EXPECT_EQ(record.effectNames[0], "") << "the slot that named it is emptied";
  EXPECT_EQ(record.effectNames[2], "Chipmunk");
  // One effect is left, so index 5 is out of range and the call must change nothing.
  record.RemoveEffect(5);
  record.SaveEffects();
  IniConfig loaded;
  loaded.LoadEffects();
  ASSERT_EQ(loaded.voiceEffects.size(), 1u);
  EXPECT_EQ(loaded.voiceEffects[0].name, "Chipmunk");
  // The remaining effect was veff_1 and is now veff_0, as the file is numbered densely from 0.
  EXPECT_EQ(VoiceEffects().find("veff_1"), std::string::npos);
}

// Another program (the user's editor, a script, a second program folder's options) changes
// voiceeffects.ini while this record holds an older copy: a write keeps what it did.
TEST_F(IniConfigWritersTest, AStaleRecordKeepsWhatAnotherProgramChanged) {
  IniConfig record = FullRecord();
  record.voiceEffects.push_back(Effect("Echo", {0.25f}));
  record.Save();
  // Reads the three effects before the other record changes them. That reading is what the later
  // save compares with, to tell its own edits from those made elsewhere.
  IniConfig stale;
  stale.LoadAll();

  IniConfig other;
  other.LoadAll();
  other.voiceEffects[0].effect.params[0].value = 0.75f;   // edits Robot
  other.voiceEffects[2].pic = "cave";                     // edits Echo
  other.voiceEffects.push_back(Effect("Giant", {0.9f}));  // adds one
  ASSERT_TRUE(other.SaveEffects());

  // "Echo" moves from index 2 to index 1, which is why the next line edits index 1. The removal
  // also empties slot 2, which named "Chipmunk".
  stale.RemoveEffect(1);               // deletes Chipmunk
  stale.voiceEffects[1].pic = "hall";  // edits Echo too: its own edit wins
  // This record's own list has no "Giant" yet. A slot holds only a name, so it can be set before
  // the merge brings the effect in.
  stale.effectNames[1] = "Giant";      // picks the new one for a slot
  ASSERT_TRUE(stale.SaveEffects());

  IniConfig loaded;
  loaded.LoadAll();
  // The file held Robot, Chipmunk, Echo and Giant; only the one that the stale record deleted is
  // gone, which leaves three.
  ASSERT_EQ(loaded.voiceEffects.size(), 3u) << VoiceEffects();
  EXPECT_EQ(loaded.voiceEffects[0].name, "Robot");
  // The stale record still held 0.5 here but had not edited it, so the file's newer value must
  // win.
  EXPECT_EQ(loaded.voiceEffects[0].effect.params[0].value, 0.75f);
  EXPECT_EQ(loaded.voiceEffects[1].name, "Echo");
  EXPECT_EQ(loaded.voiceEffects[1].pic, "hall");
  EXPECT_EQ(loaded.voiceEffects[2].name, "Giant");
  EXPECT_EQ(loaded.effectNames[1], "Giant");
  // Three only because the save copies the merged list back into the record: it held two after its
  // own deletion, and "Giant" came from the file.
  EXPECT_EQ(stale.voiceEffects.size(), 3u) << "the record shows what it wrote";

  // The other program deletes an entry this record never touched: it stays deleted.
  other.LoadAll();
  other.RemoveEffect(0);
  ASSERT_TRUE(other.SaveEffects());
  // Changes a slot name only. The record's list still contains "Robot", and its unchanged copy
  // must not bring the deleted entry back.
  stale.effectNames[0] = "";
  ASSERT_TRUE(stale.SaveEffects());
  loaded.LoadAll();
  ASSERT_EQ(loaded.voiceEffects.size(), 2u) << VoiceEffects();
  EXPECT_EQ(loaded.FindVoiceEffect("Robot"), -1);
}

// The same for the fun sounds of config.ini, which every writer of config.ini rewrites: a record
// holding an older copy keeps what another writer added, and deletes only what it deleted.
TEST_F(IniConfigWritersTest, AStaleRecordKeepsFunSoundsAnotherWriterAdded) {
  FullRecord().Save();
  IniConfig options;
  options.LoadAll();
  IniConfig window;
  window.LoadAll();
  window.funSounds.push_back({"Laugh", "own_sounds\\Laugh.wav"});  // a sound dropped on the window
  ASSERT_TRUE(window.SaveEmotics());

  // Save also passes the fun sounds through, but they equal the list this record read, so
  // EditConfig leaves that section of the file alone and "Laugh" stays.
  options.lang = "en";
  ASSERT_TRUE(options.Save()) << "fun sounds left alone follow the file";
  IniConfig loaded;
  loaded.LoadAll();
  ASSERT_EQ(loaded.funSounds.size(), 3u) << Config();
  EXPECT_EQ(loaded.lang, "en");

  // The save above wrote no sounds, so this record's list was not refreshed and still has only dog
  // and horn. It meets "Laugh" for the first time in the next merge and must take it as an
  // addition, not as something it deleted.
  options.funSounds.erase(options.funSounds.begin());  // deletes "dog"
  ASSERT_TRUE(options.SaveEmotics());
  loaded.LoadAll();
  ASSERT_EQ(loaded.funSounds.size(), 2u) << Config();
  EXPECT_EQ(loaded.funSounds[0].name, "horn");
  EXPECT_EQ(loaded.funSounds[1].name, "Laugh");
}

// A voice-effect file is only rewritten from a whole reading of it: one that could not be read,
// or only in part, stays byte for byte and is reported once; entries beyond a count that is too
// small (or missing) are read and kept.
TEST_F(IniConfigWritersTest, FilesReadOnlyInPartAreLeftAsTheyAre) {
  // Eight complete entries without a count; each case below adds its own header, or none.
  std::string eight;
  for (int n = 0; n < 8; ++n) {
    const std::string number = std::to_string(n);
    eight += "[veff_" + number + "]\nname=E" + number + "\npic=\n[veff_" + number + "_effect]\nvst=Lurvane\n" +
             "numParams=1\nparam_0=0.500000\n";
  }
  // The count and the number of keys agree at 5000, so it is the loader's limit that stops the
  // reading, not a gap in the file.
  std::string manyParams = "[sys]\nnumEffects=1\n[veff_0]\nname=Big\n[veff_0_effect]\nvst=Lurvane\nnumParams=5000\n";
  for (int i = 0; i < 5000; ++i) manyParams += "param_" + std::to_string(i) + "=0.5\n";
  const struct {
    const char* what;
    std::string text;
    size_t effectsRead;  // SIZE_MAX: the file cannot be read, nothing is
  } cases[] = {
      {"too large", "[sys]\nnumEffects=8\n" + eight + std::string(ini::kMaxIniFileBytes, ';'), SIZE_MAX},
      {"parameters beyond the limit", manyParams, SIZE_MAX},
      {"count below its sections", "[sys]\nnumEffects=3\n" + eight, 8},
      {"no count", eight, 8},
  };
  const std::string path = folder_.File("voiceeffects.ini");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ConfigFileReport> reports;
    // Replaces the previous round's reporter, which refers to a list that no longer exists.
    SetConfigFileReporter([&](const ConfigFileReport& report) { reports.push_back(report); });
    SettingsStore::Instance().Forget();
    WriteWholeFile(path, c.text);
    IniConfig record;
    record.LoadAll();
    // Save stands first in the condition so that it runs in every case. Its result must be true
    // only for the files that can be read.
    ASSERT_TRUE(record.Save() || c.effectsRead == SIZE_MAX);
    // This includes the wrong or missing count: the list in memory equals the one on disk, so
    // WriteVoiceEffectsFile writes nothing and does not touch the header.
    EXPECT_EQ(VoiceEffects(), c.text) << "loading and saving unchanged writes nothing";
    record.voiceEffects.push_back(Effect("Added", {}));
    record.SaveEffects();
    // The second save must not add "Added" again, nor report the same problem a second time.
    record.SaveEffects();
    IniConfig loaded;
    loaded.LoadEffects();
    if (c.effectsRead == SIZE_MAX) {
      EXPECT_EQ(VoiceEffects(), c.text);
      // One load and three saves have met the bad file by now, with a single report for all of
      // them.
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].path, path);
      EXPECT_EQ(reports[0].problem, ConfigFileProblem::kUnreadable);
    } else {
      EXPECT_EQ(loaded.voiceEffects.size(), c.effectsRead + 1);
      // Eight entries read plus one added. A real change rebuilds the file, so the count becomes
      // right even where it said 3 or was absent.
      EXPECT_NE(VoiceEffects().find("numEffects=9\n"), std::string::npos);
      EXPECT_TRUE(reports.empty());
    }
  }
  // The last reporter holds a reference to a list local to the loop, so it must not stay installed
  // after it.
  SetConfigFileReporter(nullptr);
}

TEST_F(IniConfigWritersTest, UnknownKeysAndTheCrashFlagSurviveSaving) {
  WriteWholeFile(folder_.File("config.ini"), "[sys]\ncrash=1\nfutureKey=kept\n[plugins]\nx=y\n");
  IniConfig record;
  // Asked before LoadAll: the flag is read from the file and not from loaded fields. That is also
  // why a new record can answer below, and why the last loop sees each new text without loading
  // again.
  EXPECT_TRUE(record.IsCrashFlagSet());
  record.LoadAll();
  record.Save();
  // SaveSysTo does not set the crash key, so the merge has no change for it and the file's value
  // stays.
  EXPECT_TRUE(IniConfig().IsCrashFlagSet());
  EXPECT_NE(Config().find("futureKey=kept\n"), std::string::npos);
  EXPECT_NE(Config().find("[plugins]\nx=y\n"), std::string::npos);
  record.ClearCrashFlag();
  EXPECT_FALSE(record.IsCrashFlagSet());
  record.SetCrashFlag();
  EXPECT_TRUE(record.IsCrashFlagSet());
  // The trimmed value must be exactly "1"; a text that merely contains it, equals it as a number
  // or means true does not count.
  for (const char* text : {"01", "11", "1 ", "true"}) {
    WriteWholeFile(record.configPath, std::string("[sys]\ncrash=") + text + "\n");
    EXPECT_EQ(record.IsCrashFlagSet(), std::string(text) == "1 ") << text;  // values are trimmed
  }
}

// A reader in another process must never see a half-written voice-effect file.
TEST_F(IniConfigWritersTest, ReadersNeverSeeAPartialVoiceEffectFile) {
  // The file needs to be long for a partial write to be noticeable: 60 effects with 40 parameters
  // each make 2400 parameter lines for the effect slots alone.
  IniConfig record = FullRecord();
  record.voiceEffects.clear();
  for (int n = 0; n < 60; ++n)
    record.voiceEffects.push_back(Effect("e" + std::to_string(n), std::vector<float>(40, 0.5f)));
  record.Save();
  // The child has its own copy of the memory from here on, so the parent's later changes can reach
  // it only through the file.
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    for (int i = 0; i < 150; ++i) {
      IniConfig snapshot;
      snapshot.LoadEffects();
      // Looks at the number of effects and at the last one's parameters, since a file cut short
      // loses its end first. _exit leaves at once, so the child does not go on through the rest of
      // the test run.
      if (snapshot.voiceEffects.size() != 60 || snapshot.voiceEffects.back().effect.params.size() != 40) _exit(1);
    }
    _exit(0);
  }
  for (int i = 0; i < 40; ++i) {
    // The parameter starts at 0.5 and then alternates, so it differs from the file every time.
    // With an equal list the writer would skip the file and the reader would have nothing to race
    // with.
    record.voiceEffects[0].effect.params[0].value = i % 2 == 0 ? 0.25f : 0.75f;  // a change is written
    ASSERT_TRUE(record.SaveEffects());
  }
  int status = 0;
  waitpid(reader, &status, 0);
  // A child that was killed by a signal fails the test just like one that saw a short list.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// voiceeffects.ini and config.ini gone for a moment (an editor that deletes and rewrites, a
// restore, a sync tool), or replaced by a new file with the same content: a save writes every
// entry the record holds instead of taking the gap for another program's deletions.
TEST_F(IniConfigWritersTest, AFileMissingOrReplacedAtSaveTimeKeepsTheWholeLists) {
  const struct {
    const char* what;
    std::function<void(const std::string& path)> disturb;
  } cases[] = {
      {"removed", [](const std::string& path) { fs::remove(path); }},
      {"replaced by a copy",
       [](const std::string& path) {
         // Copying and then renaming puts a different file under the old name with the same bytes,
         // so only the file's identity changes, not its content.
         fs::copy_file(path, path + ".new");
         fs::rename(path + ".new", path);
       }},
      {"cut to nothing in place", [](const std::string& path) { fs::resize_file(path, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveFiles();
    IniConfig full = FullRecord();
    full.voiceEffects.push_back(Effect("Echo", {0.25f}));
    ASSERT_TRUE(full.Save());
    IniConfig window;
    window.LoadAll();
    // Both files are disturbed after the window has loaded them and before it saves.
    c.disturb(window.voiceEffectsPath);
    c.disturb(window.configPath);

    // One edit in each list, so that both saves have something of their own to write.
    window.voiceEffects[0].pic = "edited";
    window.funSounds[1].name = "Horn";
    ASSERT_TRUE(window.SaveEffects());
    ASSERT_TRUE(window.SaveEmotics());
    EXPECT_EQ(EffectNames(window.voiceEffects), (std::vector<std::string>{"Robot", "Chipmunk", "Echo"}));
    IniConfig loaded;
    loaded.LoadAll();
    EXPECT_EQ(EffectNames(loaded.voiceEffects), (std::vector<std::string>{"Robot", "Chipmunk", "Echo"}))
        << VoiceEffects();
    EXPECT_EQ(loaded.voiceEffects[0].pic, "edited");
    EXPECT_EQ(SoundNames(loaded.funSounds), (std::vector<std::string>{"dog=animals\\dog.wav", "Horn=horn.mp3"}));
    // Neither save changed shortcuts or language. Where the file had been removed or emptied,
    // these values can only come from what the window read earlier, which EditConfig adds back.
    EXPECT_EQ(loaded.hotKeys, full.hotKeys) << "the sections the write did not own are kept too";
    EXPECT_EQ(loaded.lang, "de");
  }
}

// Fun sounds follow the voice effects' rules when another writer changed config.ini since this
// record read it: a deletion on either side stays deleted, a rename is followed in its place,
// and no entry is written twice.
TEST_F(IniConfigWritersTest, FunSoundsMergeWithAnotherWritersChanges) {
  const FunSound laugh{"Laugh", "own_sounds\\Laugh.wav"};
  // The other writer's edit is saved first, then the window's, both starting from dog and horn. In
  // the first case the file holds only horn at that point and the window holds dog, horn and
  // Laugh; dog is unchanged in the window, so it stays deleted, and the result is horn and Laugh.
  const struct {
    const char* what;
    std::function<void(std::vector<FunSound>&)> other;
    std::function<void(std::vector<FunSound>&)> window;
    std::vector<std::string> expected;
  } cases[] = {
      {"deleted there, one added here",
       [](auto& sounds) { sounds.erase(sounds.begin()); },
       [&](auto& sounds) { sounds.push_back(laugh); },
       {"horn=horn.mp3", "Laugh=own_sounds\\Laugh.wav"}},
      {"renamed there, one added here",
       [](auto& sounds) { sounds[0].name = "Hund"; },
       [&](auto& sounds) { sounds.push_back(laugh); },
       {"Hund=animals\\dog.wav", "horn=horn.mp3", "Laugh=own_sounds\\Laugh.wav"}},
      {"the same one added on both sides",
       [&](auto& sounds) { sounds.push_back(laugh); },
       [&](auto& sounds) { sounds.push_back(laugh); },
       {"dog=animals\\dog.wav", "horn=horn.mp3", "Laugh=own_sounds\\Laugh.wav"}},
      {"deleted here, renamed there",
       [](auto& sounds) { sounds[1].name = "Horn"; },
       [](auto& sounds) { sounds.pop_back(); },
       {"dog=animals\\dog.wav"}},
  };
  // The window's record and another writer's, both read from the same files.
  const auto twoRecords = [this] {
    // Each case needs the same starting files, without the sounds that the previous case wrote.
    RemoveFiles();
    FullRecord().Save();
    std::pair<IniConfig, IniConfig> records;
    records.first.LoadAll();
    records.second.LoadAll();
    return records;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto [window, other] = twoRecords();
    c.other(other.funSounds);
    ASSERT_TRUE(other.SaveEmotics());
    c.window(window.funSounds);
    ASSERT_TRUE(window.SaveEmotics());
    IniConfig loaded;
    loaded.LoadAll();
    EXPECT_EQ(SoundNames(loaded.funSounds), c.expected) << Config();
    EXPECT_EQ(SoundNames(window.funSounds), c.expected) << "the record shows what it wrote";
  }

  // A save that failed leaves the addition unsaved, not "read": another writer's change in
  // between does not make the next save drop it.
  auto [window, other] = twoRecords();
  const std::string config = window.configPath;
  fs::rename(config, config + ".aside");
  // Just removing the file would not make the save fail, because a missing file is simply written
  // anew. A link into a folder that does not exist leaves nowhere to write.
  fs::create_symlink(folder_.File("no-such-folder/config.ini"), config);  // not writable
  window.funSounds.push_back(laugh);
  // On failure EditConfig returns before it updates the list it regards as read, so "Laugh" still
  // counts as this record's own addition.
  EXPECT_FALSE(window.SaveEmotics());
  fs::remove(config);
  fs::rename(config + ".aside", config);
  // Changes the file between the failed save and the next one, so the retry has to merge and
  // cannot rely on the file being as it was read.
  other.funSounds.push_back({"Bell", "bell.wav"});
  ASSERT_TRUE(other.SaveEmotics());
  ASSERT_TRUE(window.SaveEmotics());
  IniConfig loaded;
  loaded.LoadAll();
  // The window's own addition comes before the one it finds in the file.
  EXPECT_EQ(SoundNames(loaded.funSounds), (std::vector<std::string>{"dog=animals\\dog.wav", "horn=horn.mp3",
                                                                    "Laugh=own_sounds\\Laugh.wav", "Bell=bell.wav"}))
      << Config();
}

// Another program rewrites a file in place and has written only part of it when this record
// saves: what is missing from that reading is not taken as deleted.
TEST_F(IniConfigWritersTest, AFileHalfWrittenInPlaceIsNotTakenForTheTruth) {
  IniConfig full = FullRecord();
  full.voiceEffects.clear();
  for (const char* name : {"Robot", "Deep voice", "Chipmunk", "Giant", "Radio", "Ring voice", "Tremolo", "Crystal"})
    full.voiceEffects.push_back(Effect(name, {0.25f, 0.5f}, "Bravulon"));
  ASSERT_TRUE(full.Save());
  const std::string effectsText = VoiceEffects();
  const std::string configText = Config();

  IniConfig window;
  window.LoadAll();
  {
    // At the pause the file holds only entries 0 to 3, Robot to Giant. The four after them are
    // missing from this reading, although nobody deleted them.
    InPlaceWriter writer(window.voiceEffectsPath, effectsText, "[veff_4]");
    window.RemoveEffect(1);
    ASSERT_TRUE(window.SaveEffects());
  }
  IniConfig loaded;
  loaded.LoadAll();
  EXPECT_EQ(EffectNames(loaded.voiceEffects),
            (std::vector<std::string>{"Robot", "Chipmunk", "Giant", "Radio", "Ring voice", "Tremolo", "Crystal"}))
      << VoiceEffects();
  // The last effect lies beyond the pause, so its filter and parameters must have come from the
  // record.
  EXPECT_EQ(loaded.voiceEffects.back().filter.vst, "Bravulon");
  EXPECT_EQ(loaded.voiceEffects.back().effect.params.size(), 2u);

  // With nothing of its own to add, a save leaves the file to the other program's write.
  WriteWholeFile(window.voiceEffectsPath, effectsText);
  window.LoadAll();
  std::string edited = effectsText;
  // Effect 7 comes after the pause, so this change is not yet on disk when the window saves. 15 is
  // the length of the text replaced.
  edited.replace(edited.find("pic=Crystal_pic"), 15, "pic=ice");
  {
    InPlaceWriter writer(window.voiceEffectsPath, edited, "[veff_4]");
    // Only config.ini has a change, but Save also visits voiceeffects.ini. Rewriting that one
    // would replace the file under the other program and lose its new picture.
    window.lang = "fr";
    ASSERT_TRUE(window.Save());
  }
  EXPECT_EQ(VoiceEffects(), edited);

  // The pauses leave out different things: all fun sounds and what follows them, the second sound
  // although num already says 2, or only the shortcuts.
  for (const char* pauseBefore : {"[emotics]", "file_1=", "[Shortcuts]"}) {
    SCOPED_TRACE(pauseBefore);
    WriteWholeFile(window.configPath, configText);
    window.LoadAll();
    {
      InPlaceWriter writer(window.configPath, configText, pauseBefore);
      window.activeEffect = 0;
      ASSERT_TRUE(window.SaveSys());
    }
    loaded.LoadAll();
    EXPECT_EQ(loaded.activeEffect, 0);
    EXPECT_EQ(SoundNames(loaded.funSounds), (std::vector<std::string>{"dog=animals\\dog.wav", "horn=horn.mp3"}))
        << Config();
    EXPECT_EQ(loaded.monitorVol, 80);
    EXPECT_EQ(loaded.hotKeys, full.hotKeys);
    EXPECT_NE(Config().find("[Shortcuts]\n"), std::string::npos) << "sections keep their spelling";
  }
}

// Another program changes a settings file while the window saves its own change, and the file is
// found in any state a writer can leave it in: gone, empty, cut inside a section, a key or a
// value, without its last line end (each while the other program finishes during the save, or
// never), or already replaced whole. Every setting and entry known before is still there with its
// whole value, the other program's finished change is kept, and the window's change is saved.
TEST_F(IniConfigWritersTest, ASaveKeepsEverySettingWholeWhateverStateAnotherWriterLeftTheFileIn) {
  // How the other program works on the file: writing over it in place, deleting it first and
  // bringing it back later, or renaming a finished file over it.
  enum class Other { kInPlace, kRemoved, kReplaced };
  // Longer than a click would wait for, shorter than a save waits for a whole reading.
  constexpr std::chrono::milliseconds kOtherProgramsPause{300};
  struct FileCase {
    const char* name;
    std::string original;
    std::string others;  // the same file after the other program's change
  };
  RemoveFiles();
  ASSERT_TRUE(FullRecord().Save());
  const std::string configText = Config();
  std::string otherConfig = configText;
  // Each replacement length is that of the text searched for, 11, 6 and 12 characters here. The
  // sound count goes up together with the new entry, so the finished file is consistent.
  otherConfig.replace(otherConfig.find("descr=rain\n"), 11, "descr=rain storm\n");
  otherConfig.replace(otherConfig.find("num=2\n"), 6, "num=3\n");
  otherConfig.replace(otherConfig.find("name_1=horn\n"), 12, "name_1=horn\nfile_2=bell.wav\nname_2=Bell\n");
  const std::string effectsText = VoiceEffects();
  std::string otherEffects = effectsText;
  // The other program changes an existing effect and appends a third, so the tests can tell a kept
  // edit from a kept addition.
  otherEffects.replace(otherEffects.find("pic=Chipmunk_pic"), 16, "pic=ice");
  otherEffects.replace(otherEffects.find("numEffects=2"), 12, "numEffects=3");
  otherEffects +=
      "[veff_2]\nname=Whisper\npic=\n[veff_2_effect]\nvst=Lurvane\nnumParams=1\nparam_0=0.250000\n"
      "[veff_2_filter]\nvst=\nnumParams=0\n[veff_2_equalizer]\nvst=\nnumParams=0\n";
  const FileCase files[] = {{"config.ini", configText, otherConfig}, {"voiceeffects.ini", effectsText, otherEffects}};

  const auto at = [](const std::string& text, const std::string& before) { return text.find(before); };
  // pauseAt gives the number of bytes written before the other program stops; the states that do
  // not write in place have none. Searching for the middle of a word makes the finer cuts:
  // "orVol=" leaves "monit" as the last line of config.ini, and "sper" leaves "name=Whi" in
  // voiceeffects.ini. The case without a final line end stops one byte before the end.
  const struct {
    const char* state;
    Other how;
    std::function<size_t(const std::string& others, bool config)> pauseAt;
  } states[] = {
      {"missing", Other::kRemoved, nullptr},
      {"0 bytes", Other::kInPlace, [](const std::string&, bool) { return size_t{0}; }},
      {"cut inside a section", Other::kInPlace,
       [&](const std::string& t, bool config) { return at(t, config ? "monitorVol=" : "param_1="); }},
      {"cut inside a key", Other::kInPlace,
       [&](const std::string& t, bool config) { return at(t, config ? "orVol=" : "Params=1\nparam_0=0.25"); }},
      {"cut inside a value", Other::kInPlace,
       [&](const std::string& t, bool config) { return at(t, config ? "Num +" : "sper"); }},
      {"no final line end", Other::kInPlace, [](const std::string& t, bool) { return t.size() - 1; }},
      {"replaced whole", Other::kReplaced, nullptr},
  };

  for (const FileCase& file : files) {
    const bool config = file.name == std::string("config.ini");
    const std::string path = folder_.File(file.name);
    for (const auto& state : states) {
      for (bool finishes : {true, false}) {
        // A file replaced whole is complete from the start, so it has no unfinished variant.
        if (state.how == Other::kReplaced && !finishes) continue;
        SCOPED_TRACE(std::string(file.name) + ", " + state.state + (finishes ? ", finished" : ", never finished"));
        // Both files are reset although only one is disturbed, because the window's save in the
        // previous round changed both.
        WriteWholeFile(folder_.File("config.ini"), configText);
        WriteWholeFile(folder_.File("voiceeffects.ini"), effectsText);
        SettingsStore::Instance().Forget();
        IniConfig window;
        window.LoadAll();
        // Writes beside the file and renames, so the path goes from its old state to the complete
        // new text without a partial one.
        const auto replace = [&] {
          WriteWholeFile(path + ".new", file.others);
          fs::rename(path + ".new", path);
        };
        std::unique_ptr<InPlaceWriter> inPlace;
        if (state.how == Other::kRemoved) fs::remove(path);
        if (state.how == Other::kReplaced) replace();
        if (state.how == Other::kInPlace) {
          inPlace = std::make_unique<InPlaceWriter>(path, file.others, state.pauseAt(file.others, config));
        }

        // One change for each merge path: a plain key, the fun sounds and the voice effects.
        // Whichever file is disturbed, the window has something to write to it.
        window.activeEffect = 0;
        window.funSounds.push_back({"Laugh", "own_sounds\\Laugh.wav"});
        window.voiceEffects[0].effect.params[0].value = 0.75f;
        {
          // Lets the other program finish while the save is under way, tied to the lock path of
          // the disturbed file. It stays empty when the program never finishes, or when the
          // replacement has already happened.
          std::optional<WhenASaveWaits> other;
          if (finishes && state.how == Other::kInPlace)
            other.emplace(
                ini::LockPathFor(path), [&] { inPlace->Finish(); }, kOtherProgramsPause);
          if (finishes && state.how == Other::kRemoved)
            other.emplace(ini::LockPathFor(path), replace, kOtherProgramsPause);
          ASSERT_TRUE(window.Save());
          // Makes sure that the other program's part did run, since the expectations for a
          // finished change depend on it.
          EXPECT_TRUE(!other || other->Done());
        }
        if (inPlace) inPlace->Finish();  // too late: the file it writes has been replaced
        const bool othersKept = finishes;

        const ini::IniDocument saved = ini::IniDocument::Parse(Config());
        const ini::IniDocument before = ini::IniDocument::Parse(configText);
        // Goes through the keys of the file as it was at first, so a lost or shortened value fails
        // in any section, while keys added since do not matter.
        for (const std::string& section : before.SectionNames()) {
          // The numbered keys shift when sounds are added, so this section is compared as a list
          // further down.
          if (section == "emotics") continue;
          for (const std::string& key : before.Keys(section)) {
            std::string expected = *before.Get(section, key);
            if (section == "sys" && key == "activeEffect") expected = "0";
            // Expected only if config.ini was the disturbed file and the other program finished;
            // in every other case the old description must still be there in full.
            if (config && othersKept && section == "sound_0" && key == "descr") expected = "rain storm";
            EXPECT_EQ(saved.Get(section, key), expected) << section << "/" << key << "\n" << Config();
          }
        }
        IniConfig loaded;
        loaded.LoadAll();
        std::vector<std::string> sounds = {"dog=animals\\dog.wav", "horn=horn.mp3", "Laugh=own_sounds\\Laugh.wav"};
        // "Bell" follows "Laugh", because the window's own additions stand before those taken from
        // the file.
        if (config && othersKept) sounds.push_back("Bell=bell.wav");
        EXPECT_EQ(SoundNames(loaded.funSounds), sounds) << Config();

        std::vector<std::string> effects = {"Robot", "Chipmunk"};
        if (!config && othersKept) effects.push_back("Whisper");
        ASSERT_EQ(EffectNames(loaded.voiceEffects), effects) << VoiceEffects();
        const VoiceEffectInfo& robot = loaded.voiceEffects[0];
        // One of the cuts stops just before param_1, after the count of 2 was written. Both
        // parameters must be there all the same.
        EXPECT_EQ(robot.effect.params.size(), 2u);
        EXPECT_FLOAT_EQ(robot.effect.params[0].value, 0.75f);
        EXPECT_FLOAT_EQ(robot.effect.params[1].value, 0.333333f);
        EXPECT_EQ(robot.filter.vst, "Bravulon");
        EXPECT_EQ(loaded.voiceEffects[1].pic, !config && othersKept ? "ice" : "Chipmunk_pic");
        EXPECT_EQ(loaded.voiceEffects[1].equalizer.params.size(), 1u);
        // The last effect is "Whisper" with one parameter if the other program's addition was
        // kept, otherwise "Chipmunk", which has none.
        EXPECT_EQ(loaded.voiceEffects.back().effect.params.size(), othersKept && !config ? 1u : 0u);
      }
    }
  }
}

}  // namespace
}  // namespace vocilex

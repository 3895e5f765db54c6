/*
 * Writes ini texts into a temporary folder, loads them through LoadAll and compares the fields of
 * the resulting record. The fixture points the data folder there before a record is built, and its
 * LoadWith does the writing, building and loading for the tests. They go from absent files through
 * single values and their limits to effect lists, and end with oversized and random input.
 */
#include "audio/config/ini_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/base/paths.h"
#include "audio/base/testing/temp_folder.h"

namespace vocilex {
namespace {

using testing::TempFolder;
using testing::WriteWholeFile;

// The test framework builds a new fixture for each test, so files written by one test are not seen
// by the next.
class IniConfigTest : public ::testing::Test {
 protected:
  // Has to come before the first IniConfig, whose constructor takes its paths from the data
  // folder.
  void SetUp() override { InitDataFolders(folder_.Path()); }
  // An empty text means the file is not written at all, rather than written empty; that is how the
  // defaults test gets its absent files. A second call in the same test writes over the first
  // one's file.
  IniConfig LoadWith(const std::string& config, const std::string& voiceEffects = "") {
    if (!config.empty()) WriteWholeFile(folder_.File("config.ini"), config);
    if (!voiceEffects.empty()) WriteWholeFile(folder_.File("voiceeffects.ini"), voiceEffects);
    IniConfig record;
    record.LoadAll();
    return record;
  }
  TempFolder folder_;
};

TEST_F(IniConfigTest, MissingFilesGiveTheDefaults) {
  IniConfig record = LoadWith("");
  EXPECT_EQ(record.configPath, folder_.Path() + "config.ini");
  EXPECT_EQ(record.voiceEffectsPath, folder_.Path() + "voiceeffects.ini");
  EXPECT_EQ(record.activeEffect, -1);
  EXPECT_EQ(record.activeBackSound, -1);
  EXPECT_EQ(record.buffSizeMs, 20);
  EXPECT_EQ(record.buffsN, 10);
  EXPECT_EQ(record.ringMinMs, 40);
  EXPECT_EQ(record.ringMaxMs, 60);
  EXPECT_EQ(record.recMinVol, 10);
  EXPECT_TRUE(record.monitorOn);
  EXPECT_EQ(record.listen, kListenAlways);
  for (uint16_t volume : {record.monitorVol, record.testVolVEff, record.testVolBack, record.testVolEmotic,
                          record.testVolEffStudio, record.backSounds[0].volume, record.backSounds[2].volume}) {
    EXPECT_EQ(volume, 100);
  }
  EXPECT_EQ(record.input, "");
  EXPECT_EQ(record.monitor, "");
  EXPECT_EQ(record.mixInSrc, "");
  EXPECT_EQ(record.virtualDevice, "Vocilex Microphone");
  EXPECT_TRUE(record.funSounds.empty());
  EXPECT_TRUE(record.voiceEffects.empty());
  for (const HotKey& hotKey : record.hotKeys) EXPECT_EQ(hotKey, HotKey{});
  EXPECT_EQ(record.picWidth, 48u);
  EXPECT_EQ(record.picHeight, 48u);
  EXPECT_EQ(record.logLevelCli + record.logLevelTst, 0);
  EXPECT_EQ(record.logLevelSrv, 2) << "the service logs errors and warnings";
  EXPECT_FALSE(record.wizard);
  EXPECT_EQ(record.lang, "en");
  EXPECT_EQ(record.helpFile, "vocilex_en.chm");
  EXPECT_EQ(record.skinFile, IniConfig::kDefaultSkinFile);
  char cwd[4096];
  // Stops the test on failure, since the buffer would then hold nothing to compare with. The
  // expected folder is that of the test process, because the loader asks for the current directory
  // itself.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(record.recFolder, cwd);
}

// Each row is a config.ini of its own, loaded into a new record, so a row sees defaults for the
// keys it does not name.
TEST_F(IniConfigTest, ValuesAreReadAndClamped) {
  struct Case {
    const char* config;
    std::function<void(const IniConfig&)> check;
  };
  const Case cases[] = {
      {"[sys]\nactiveEffect=3\nactiveBackSound=-5",
       [](const IniConfig& r) {
         // 3 is the first slot number too high and -5 lies below the -1 that means none; both end
         // as -1.
         EXPECT_EQ(r.activeEffect, -1);
         EXPECT_EQ(r.activeBackSound, -1);
       }},
      {"[SYS]\nACTIVEEFFECT=2\nactiveBackSound=0",
       [](const IniConfig& r) {
         // Section and key names are found whatever their case, unlike the value of listen further
         // down.
         EXPECT_EQ(r.activeEffect, 2);
         EXPECT_EQ(r.activeBackSound, 0);
       }},
      {"[sys]\nactiveEffect=4294967297", [](const IniConfig& r) { EXPECT_EQ(r.activeEffect, 1); }},  // low 32 bits
      {"[sound_1]\nvolume=250\nfile=rain.mp3\ndescr=rain",
       [](const IniConfig& r) {
         // A volume is limited to 100, while the stream numbers below wrap round.
         EXPECT_EQ(r.backSounds[1].volume, 100);
         EXPECT_EQ(r.backSounds[1].file, "rain.mp3");
         EXPECT_EQ(r.backSounds[1].descr, "rain");
       }},
      {"[sys]\npicSize=64",
       [](const IniConfig& r) {
         // A width without a height is not used: both sides go back to 48.
         EXPECT_EQ(r.picWidth, 48u);
         EXPECT_EQ(r.picHeight, 48u);
       }},
      {"[sys]\npicSize=64x32",
       [](const IniConfig& r) {
         EXPECT_EQ(r.picWidth, 64u);
         EXPECT_EQ(r.picHeight, 32u);
       }},
      {"[sys]\npicSize=64 x 32", [](const IniConfig& r) { EXPECT_EQ(r.picWidth, 48u); }},
      {"[sys]\nwizard=1", [](const IniConfig& r) { EXPECT_TRUE(r.wizard); }},
      {"[sys]\nwizard=1 yes", [](const IniConfig& r) { EXPECT_FALSE(r.wizard); }},
      {"[sys]\nlogRings=10\nlogStretch=0",
       [](const IniConfig& r) {
         // Only the first character counts, so "10" is on.
         EXPECT_TRUE(r.logRings);
         EXPECT_FALSE(r.logStretch);
       }},
      {"[monitors]\nmonitorOn=10\nlisten=Always",
       [](const IniConfig& r) {
         EXPECT_TRUE(r.monitorOn);
         // The capital letter makes this a different text from "always", and a different text
         // means kListenOnly.
         EXPECT_EQ(r.listen, kListenOnly);
       }},
      {"[monitors]\nmonitorOn=\nlisten=always",
       [](const IniConfig& r) {
         // Present but empty is off, although leaving the key out would give on.
         EXPECT_FALSE(r.monitorOn);
         EXPECT_EQ(r.listen, kListenAlways);
       }},
      {"[monitors]\nmonitorOn=0", [](const IniConfig& r) { EXPECT_FALSE(r.monitorOn); }},
      {"[stream]\nbuffsN=\nbuffSizeMs=70000\nrecMinVol=300\nringMinMs=abc",
       [](const IniConfig& r) {
         // An empty value takes the default and is not listed as a bad one.
         EXPECT_EQ(r.buffsN, 10);
         // Comes to 4464. As 70000 is a whole number, it is missing from the list checked below.
         EXPECT_EQ(r.buffSizeMs, 70000 % 65536);  // a wider number keeps its low bits
         // Comes to 44. This key is read without the check for whole numbers, so it could not
         // appear in that list either.
         EXPECT_EQ(r.recMinVol, 300 % 256);
         EXPECT_EQ(r.ringMinMs, 40);
         const std::vector<std::pair<std::string, std::string>> named = {{"ringMinMs", "abc"}};
         EXPECT_EQ(r.streamNotNumbers, named);
       }},
      // A sign would wrap ("-20" to 65516) and an exponent stop the number early ("6e1" as 6).
      {"[stream]\nbuffSizeMs=-20\nbuffsN=+8\nringMinMs= 6e1\nringMaxMs=0,5",
       [](const IniConfig& r) {
         EXPECT_EQ(r.buffSizeMs, 20);
         // A plus sign is accepted, and a minus sign is not.
         EXPECT_EQ(r.buffsN, 8);
         EXPECT_EQ(r.ringMinMs, 40);
         EXPECT_EQ(r.ringMaxMs, 60);
         // In the order the loader reads the keys. The blank before 6e1 is not part of the text
         // kept.
         const std::vector<std::pair<std::string, std::string>> named = {
             {"buffSizeMs", "-20"}, {"ringMinMs", "6e1"}, {"ringMaxMs", "0,5"}};
         EXPECT_EQ(r.streamNotNumbers, named);
       }},
      {"[emotics]\nnum=3\nfile_0=a.wav\nname_0=a\nfile_1=b.wav\nname_1=\nfile_2=g\\c.wav\nname_2=c\nfile_3=d.wav\nname_"
       "3=d",
       [](const IniConfig& r) {
         // Entry 1 has an empty name and entry 3 lies beyond num=3, which leaves entries 0 and 2;
         // the latter moves up to position 1.
         ASSERT_EQ(r.funSounds.size(), 2u);
         EXPECT_EQ(r.funSounds[0].name, "a");
         EXPECT_EQ(r.funSounds[1].file, "g\\c.wav");
       }},
      {"[emotics]\nnum=4294967295\nfile_7=x.wav\nname_7=x\nfile_007=y.wav\nname_007=y",
       [](const IniConfig& r) {
         ASSERT_EQ(r.funSounds.size(), 1u) << "a huge count costs nothing and only real keys count";
         EXPECT_EQ(r.funSounds[0].name, "x");
       }},
      {"[Shortcuts]\nVoiceEffect1=Ctrl+Alt+F1\nstop= Shift + = \nListen=junk",
       [](const IniConfig& r) {
         // F1 is stored as key 112. The next line shows that "stop" finds the key Stop and that
         // blanks around the plus are allowed.
         EXPECT_EQ(r.hotKeys[0], (HotKey{kHotKeyCtrl | kHotKeyAlt, 112}));
         EXPECT_EQ(r.hotKeys[16], (HotKey{kHotKeyShift, 187}));
         // A text that names no key gives the empty hot key.
         EXPECT_EQ(r.hotKeys[3], HotKey{});
       }},
      {"[soundcards]\ninput=USB Mic\nmonitor=\"Headset \"\nmixInSrc=Mic",
       [](const IniConfig& r) {
         EXPECT_EQ(r.input, "USB Mic");
         // The quotes are taken off and protect the blank at the end.
         EXPECT_EQ(r.monitor, "Headset ");
         EXPECT_EQ(r.mixInSrc, "Mic");
       }},
  };
  for (const Case& c : cases) {
    // Adds the row's text to a failure message, which would otherwise not tell which row failed.
    SCOPED_TRACE(c.config);
    c.check(LoadWith(c.config));
  }
}

TEST_F(IniConfigTest, LongTextsKeep1023Characters) {
  std::string umlauts;
  // One character of two bytes, so the text has 1100 characters in 2200 bytes. A limit counted in
  // bytes would keep 1023 of them and split the last character.
  for (int i = 0; i < 1100; ++i) umlauts += "\xC3\xA4";
  IniConfig record = LoadWith("[soundcards]\ninput=" + std::string(5000, 'm') + "\nmonitor=" + umlauts + "\n");
  EXPECT_EQ(record.input.size(), 1023u);
  EXPECT_EQ(record.monitor.size(), 2 * 1023u) << "counted in characters, not bytes";
}

TEST_F(IniConfigTest, VoiceEffectsAreReadByName) {
  const std::string effects =
      "[sys]\nnumEffects=3\n"
      "[veff_0]\nname=Robot\npic=robot\n"
      "[veff_0_effect]\nvst=\nnumParams=5\nparam_0=0.9\n"
      "[veff_0_filter]\nvst=Bravulon\nnumParams=4\nparam_0=0.25\nparam_2=0.75\n"
      "[veff_0_equalizer]\nvst=Eq\nnumParams=1\nparam_0=junk\n"
      "[veff_1]\nname=\n"
      "[veff_2]\nname=ROBOT\n"
      "[veff_2_effect]\nvst=Lurvane\nnumParams=65535\nparam_1=0.5\n";
  IniConfig record = LoadWith("[effects]\neff_0=robot\neff_2=Missing\n", effects);
  // Three entries are announced, but veff_1 has an empty name and is left out, so veff_2 becomes
  // voiceEffects[1].
  ASSERT_EQ(record.voiceEffects.size(), 2u);
  EXPECT_EQ(record.effectNames[0], "robot");
  // The slot keeps its text even though no loaded effect has that name.
  EXPECT_EQ(record.effectNames[2], "Missing");
  const VoiceEffectInfo& robot = record.voiceEffects[0];
  EXPECT_EQ(robot.pic, "robot");
  EXPECT_EQ(robot.effect.vst, "");
  // Without a plug-in name the parameters are not kept, despite numParams=5 and a value for
  // param_0.
  EXPECT_TRUE(robot.effect.params.empty());
  // The length comes from numParams; the absent param_1 and param_3 are filled with 0.0 so that
  // the others keep their index.
  ASSERT_EQ(robot.filter.params.size(), 4u);
  EXPECT_FLOAT_EQ(robot.filter.params[0].value, 0.25f);
  EXPECT_FLOAT_EQ(robot.filter.params[1].value, 0.0f);
  EXPECT_FLOAT_EQ(robot.filter.params[2].value, 0.75f);
  EXPECT_FLOAT_EQ(robot.filter.params[3].value, 0.0f);
  ASSERT_EQ(robot.equalizer.params.size(), 1u);
  // A value that is no number still takes its place in the list, as 0.0.
  EXPECT_FLOAT_EQ(robot.equalizer.params[0].value, 0.0f);
  EXPECT_EQ(record.voiceEffects[1].effect.params.size(), kMaxVstParams) << "parameter lists are capped";
  EXPECT_EQ(record.FindVoiceEffect("robot"), 0) << "the first of two names that differ in case";
  EXPECT_EQ(record.FindVoiceEffect("nothing"), -1);
  // Changes the record in memory only, which is enough because the search goes through the loaded
  // list.
  record.voiceEffects[1].name = "\xC3\x84rger";  // Ärger
  EXPECT_EQ(record.FindVoiceEffect("\xC3\xA4RGER"), 1) << "case is ignored beyond ASCII too";

  record.LoadEffects();
  EXPECT_EQ(record.voiceEffects.size(), 2u) << "loading again does not double the list";
}

TEST_F(IniConfigTest, HostileVoiceEffectFilesStayBounded) {
  // Every entry claims the most parameters; together they would need gigabytes.
  std::string effects = "[sys]\nnumEffects=65535\n";
  for (int n = 0; n < 20000; ++n) {
    std::string number = std::to_string(n);
    effects += "[veff_" + number + "]\nname=e" + number + "\n[veff_" + number +
               "_effect]\nvst=x\nnumParams=65535\nparam_2=1\n";
  }
  IniConfig record = LoadWith("", effects);
  // Entries announced by numEffects but not present in the file add nothing to the list.
  ASSERT_EQ(record.voiceEffects.size(), 20000u);
  size_t values = 0;
  for (const VoiceEffectInfo& effect : record.voiceEffects) values += effect.effect.params.size();
  // The limit of kMaxVstParams for each list would still allow 20000 * 4096, about 82 million
  // values; the budget for filled-in values, shared by the whole load, keeps the sum far lower.
  EXPECT_LT(values, 1'000'000u);
  // Once that budget is used up, a list is no longer padded to its announced length: param_2 is
  // the last value given, so three values remain and param_2 keeps its index.
  EXPECT_EQ(record.voiceEffects.back().effect.params.size(), 3u) << "ends at its last value present";
  EXPECT_FLOAT_EQ(record.voiceEffects.back().effect.params[2].value, 1.0f);
}

TEST_F(IniConfigTest, BinaryGarbageLoadsAsDefaults) {
  std::string garbage;
  // The unsigned product wraps at 32 bits and its top byte is taken, starting with 0 and 158. The
  // bytes look random but are the same in each run, so a failure can be repeated.
  for (int i = 0; i < 20000; ++i) garbage.push_back(static_cast<char>((i * 2654435761u) >> 24));
  IniConfig record = LoadWith(garbage, garbage);
  EXPECT_EQ(record.buffsN, 10);
  EXPECT_TRUE(record.voiceEffects.empty());
}

}  // namespace
}  // namespace vocilex

// The main window's small rules and the own-sound import, without a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/base/paths.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/config/crash_record.h"
#include "audio/config/ini_config.h"
#include "gui/common/last_error_text.h"
#include "gui/shell/main_window.h"
#include "gui/shell/own_sound_import.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::WriteWholeFile;

TEST(SliderMapping, OneMappingBothWaysForBothOrientations) {
  for (bool vertical : {false, true}) {
    for (int volume : {0, 5, 40, 100}) {
      EXPECT_EQ(SliderVolume(SliderPosition(volume, vertical), vertical), volume) << vertical;
    }
  }
  // A vertical slider has its minimum at the top: the top is the loudest.
  EXPECT_EQ(SliderVolume(0, true), 100);
  EXPECT_EQ(SliderVolume(100, true), 0);
  EXPECT_EQ(SliderVolume(30, false), 30);
  EXPECT_EQ(SliderVolume(130, false), 100);
}

TEST(SelectionMessage, TakesMinusOneToThreeAndNothingElse) {
  const struct { int in, out; } cases[] = {{-1, -1}, {0, 0}, {2, 2}, {3, 3}, {4, -1}, {7, -1}, {-2, -1}};
  for (const auto& c : cases) EXPECT_EQ(SelectionFromMessage(c.in), c.out) << c.in;
}

TEST(RecordingName, FirstFreeNumberWithoutTrailingSeparators) {
  testing::TempFolder folder;
  WriteWholeFile(folder.File("recording1.wav"), "x");
  WriteWholeFile(folder.File("recording2.wav"), "x");
  EXPECT_EQ(ProposeRecordingName(folder.Path() + "/\\"), folder.Path() + "recording3.wav");
}

TEST(OwnSoundImport, CopiesReplacesAndKeepsAFileAlreadyInPlace) {
  testing::TempFolder folder;
  const std::string fun = folder.File("emoticsounds");
  WriteWholeFile(folder.File("laugh.wav"), "new sound");
  std::string relative;
  ASSERT_TRUE(ImportSoundIntoGroup(folder.File("laugh.wav"), fun, kOwnSoundsGroup, relative));
  EXPECT_EQ(relative, "own_sounds\\laugh.wav");
  const std::string placed = fun + "/own_sounds/laugh.wav";
  EXPECT_EQ(ReadWholeFile(placed), "new sound");

  // Dropping the file that already lies there keeps it (it used to be deleted, then lost).
  ASSERT_TRUE(ImportSoundIntoGroup(placed, fun, kOwnSoundsGroup, relative));
  EXPECT_EQ(ReadWholeFile(placed), "new sound");

  // Another file of that name replaces it; one that cannot be read leaves the old one.
  fs::create_directories(folder.File("other"));
  WriteWholeFile(folder.File("other/laugh.wav"), "newer sound");
  ASSERT_TRUE(ImportSoundIntoGroup(folder.File("other/laugh.wav"), fun, kOwnSoundsGroup, relative));
  EXPECT_EQ(ReadWholeFile(placed), "newer sound");
  EXPECT_FALSE(ImportSoundIntoGroup(folder.File("missing.wav"), fun, kOwnSoundsGroup, relative));
  EXPECT_FALSE(GetLastErrorText().empty());
  EXPECT_EQ(ReadWholeFile(placed), "newer sound");
  EXPECT_EQ(std::distance(fs::directory_iterator(fun + "/own_sounds"), fs::directory_iterator()), 1);
}

TEST(CrashFlag, SurvivesTheGuisOwnWrites) {
  testing::TempFolder home;
  InitDataFolders(home.Path());
  WriteWholeFile(home.File("config.ini"), "[sys]\nactiveEffect=1\ncrash=1\n");
  IniConfig config;
  config.LoadAll();
  config.activeEffect = -1;
  config.SaveSys();
  config.Save();
  EXPECT_TRUE(ReadCrashRecord().crashed);
  EXPECT_TRUE(IniConfig().IsCrashFlagSet());
}

}  // namespace
}  // namespace vocilex

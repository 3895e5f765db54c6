// The main window's small rules, without a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/base/paths.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/config/crash_record.h"
#include "audio/config/ini_config.h"
#include "gui/shell/main_window.h"

namespace vocilex {
namespace {

using testing::WriteWholeFile;

// The round trip only returns the same volume if both directions apply the same inversion for a
// vertical slider.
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
  // A position past the end of the scale is clamped, so 130 gives 100.
  EXPECT_EQ(SliderVolume(130, false), 100);
}

// Values outside -1 to 3 become -1 instead of the nearest bound: 4 gives -1, not 3.
TEST(SelectionMessage, TakesMinusOneToThreeAndNothingElse) {
  const struct { int in, out; } cases[] = {{-1, -1}, {0, 0}, {2, 2}, {3, 3}, {4, -1}, {7, -1}, {-2, -1}};
  for (const auto& c : cases) EXPECT_EQ(SelectionFromMessage(c.in), c.out) << c.in;
}

TEST(RecordingName, FirstFreeNumberWithoutTrailingSeparators) {
  testing::TempFolder folder;
  WriteWholeFile(folder.File("recording1.wav"), "x");
  WriteWholeFile(folder.File("recording2.wav"), "x");
  // Path() already ends in a separator, so the argument ends in three; the result must keep just
  // one. Numbers 1 and 2 are taken, which leaves 3.
  EXPECT_EQ(ProposeRecordingName(folder.Path() + "/\\"), folder.Path() + "recording3.wav");
}

TEST(CrashFlag, SurvivesTheGuisOwnWrites) {
  testing::TempFolder home;
  // IniConfig is given no path, so the data folder must be set before it loads.
  InitDataFolders(home.Path());
  WriteWholeFile(home.File("config.ini"), "[sys]\nactiveEffect=1\ncrash=1\n");
  IniConfig config;
  config.LoadAll();
  config.activeEffect = -1;
  config.SaveSys();
  config.Save();
  EXPECT_TRUE(ReadCrashRecord().crashed);
  // A fresh object that has loaded nothing, so the flag cannot come from the members of config.
  EXPECT_TRUE(IniConfig().IsCrashFlagSet());
}

}  // namespace
}  // namespace vocilex

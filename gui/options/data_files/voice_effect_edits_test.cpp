/*
 * Checks the edits on two equal records and on files in a temporary folder. The fixture's three
 * voice effects are each named by a slot, with spellings that differ in case on purpose, so the
 * lookups have to ignore case. Box counts tell whether an error was shown, and a freshly loaded
 * record tells what reached the disk.
 */
#include "gui/options/data_files/voice_effect_edits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "gui/common/gui_seam.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;

// Counts message boxes and answers at once, so that no test waits for a user.
class CountingSeam : public GuiSeam {
 public:
  int ShowMessageBox(WindowHandle, const std::string&, const std::string&, unsigned) override {
    ++boxes;
    return 1;
  }
  bool OpenUrl(const QUrl&) override { return false; }
  int boxes = 0;
};

// Builds a voice effect with one parameter for the effect plug-in and, if a filter is named, one
// for the filter. The parameters let the tests see whether values are dropped together with the
// name.
VoiceEffectInfo Effect(const std::string& name, const std::string& effect, const std::string& filter) {
  VoiceEffectInfo info;
  info.name = name;
  info.effect.vst = effect;
  info.effect.params = {{0.5f, ""}};
  info.filter.vst = filter;
  if (!filter.empty()) info.filter.params = {{0.25f, ""}};
  return info;
}

class VoiceEffectEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResStrings();
    InitDataFolders(home_.Path());
    saved_ = IniConfig();  // the files of this test's folder
    saved_.voiceEffects = {Effect("Robot", "Ferrolune", "Radio"), Effect("Deep", "lurvane", ""),
                           Effect("Echo", "Delay", "radio")};
    // The first slot says "robot" while the effect is called "Robot".
    saved_.effectNames = {"robot", "Deep", "Echo"};
    // Both records start equal, so a change made to only one of them shows up.
    working_ = saved_;
    InstallGuiSeam(&seam_);
  }
  void TearDown() override { InstallGuiSeam(nullptr); }
  testing::TempFolder home_;
  CountingSeam seam_;
  IniConfig saved_;
  IniConfig working_;
};

TEST_F(VoiceEffectEdits, ServiceSlotsDecideWhetherAPlugInIsInUse) {
  EXPECT_TRUE(IsVstInServiceSlot(saved_, kVstEffect, "Lurvane"));
  EXPECT_TRUE(IsVstInServiceSlot(saved_, kVstFilter, "Radio"));
  // No effect has an equalizer, so the name "Radio" in the filter place must not count for this
  // kind.
  EXPECT_FALSE(IsVstInServiceSlot(saved_, kVstEqualizer, "Radio"));
  saved_.effectNames = {"", "", "Echo"};
  // "Robot" still uses the plug-in, but no slot names that effect any more.
  EXPECT_FALSE(IsVstInServiceSlot(saved_, kVstEffect, "Ferrolune")) << "only the slots count";
}

TEST_F(VoiceEffectEdits, DeletingAPlugInTakesItOutOfEveryVoiceEffect) {
  // The content does not matter, since deleting never loads the plug-in.
  std::ofstream(GetFiltersFolder() + "Radio.so") << "x";
  ASSERT_TRUE(DeleteVstAndForget(kVstFilter, "Radio", saved_, working_, kNoOwnerWindow));
  EXPECT_FALSE(fs::exists(GetFiltersFolder() + "Radio.so"));
  EXPECT_EQ(seam_.boxes, 0);
  for (const IniConfig* config : {&saved_, &working_}) {
    EXPECT_EQ(config->voiceEffects[0].filter.vst, "");
    EXPECT_TRUE(config->voiceEffects[0].filter.params.empty());
    // This effect's filter was spelled "radio".
    EXPECT_EQ(config->voiceEffects[2].filter.vst, "") << "names compare without case";
    EXPECT_EQ(config->voiceEffects[0].effect.vst, "Ferrolune");
    EXPECT_EQ(config->effectNames[0], "robot") << "a filter leaves the slots alone";
  }
  // Reading into a new record shows that the deletion itself wrote the file, without a separate
  // save.
  IniConfig reread;
  reread.LoadEffects();
  ASSERT_EQ(reread.voiceEffects.size(), 3u);
  EXPECT_EQ(reread.voiceEffects[0].filter.vst, "");
  // The effect plug-in's parameter survives; only the filter's values went.
  EXPECT_EQ(reread.voiceEffects[0].effect.params.size(), 1u);

  // An effect plug-in that is gone already: the error is shown, the voice effects forget it
  // and the slots naming them are emptied.
  ASSERT_TRUE(DeleteVstAndForget(kVstEffect, "Lurvane", saved_, working_, kNoOwnerWindow));
  // The count was 0 until here, so the one box belongs to the missing file, although the call
  // returned true.
  EXPECT_EQ(seam_.boxes, 1);
  EXPECT_EQ(saved_.voiceEffects[1].effect.vst, "");
  // "Deep" used the plug-in as "lurvane", so its slot is emptied in both records and, as checked
  // below, on disk.
  EXPECT_EQ(saved_.effectNames[1], "");
  EXPECT_EQ(working_.effectNames[1], "");
  reread.LoadEffects();
  EXPECT_EQ(reread.effectNames[1], "");
}

TEST_F(VoiceEffectEdits, AFailingDeleteChangesNothing) {
  // A folder where the plug-in file should be: it exists and cannot be removed as a file.
  fs::create_directories(GetEffectsFolder() + "Ferrolune.so");
  EXPECT_FALSE(DeleteVstAndForget(kVstEffect, "Ferrolune", saved_, working_, kNoOwnerWindow));
  EXPECT_EQ(seam_.boxes, 1);
  EXPECT_EQ(saved_.voiceEffects[0].effect.vst, "Ferrolune");
  EXPECT_EQ(working_.effectNames[0], "robot");
  // The early return comes before the save, so the file was never created.
  EXPECT_FALSE(fs::exists(home_.File("voiceeffects.ini"))) << "nothing written";
}

TEST_F(VoiceEffectEdits, NameCheckOfAnEditedVoiceEffect) {
  // One row is a wished name, the name the effect had when its editor opened, and the expected
  // answer; an empty second name stands for a new effect.
  struct Case {
    const char* name;
    const char* nameAtOpen;
    bool taken;
  };
  const Case cases[] = {
      {"Robot", "Robot", false},  // unchanged
      {"ROBOT", "Robot", false},  // case only: the edited effect matches itself
      {"deep", "Robot", true},    // another effect's name in other case
      {"Deep", "", true},         // a new effect
      {"Whisper", "", false},    {"Whisper", "Robot", false},
  };
  for (const Case& c : cases) {
    // Names the failing row in the test output.
    SCOPED_TRACE(std::string(c.name) + " <- " + c.nameAtOpen);
    EXPECT_EQ(IsEffectNameTaken(working_, c.name, c.nameAtOpen), c.taken);
  }
}

}  // namespace
}  // namespace vocilex

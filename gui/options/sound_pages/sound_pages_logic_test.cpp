#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/codec/test_support.h"
#include "gui/common/last_error_text.h"
#include "gui/options/sound_pages/group_name.h"
#include "gui/options/sound_pages/sound_file_replace.h"
#include "gui/options/sound_pages/sound_page_texts.h"
#include "gui/options/sound_pages/used_fun_sounds.h"

namespace vocilex {
namespace {

using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WriteWholeFile;

std::string Wav(size_t frames, double frequency) {
  const codec_test::PcmLayout layout;
  const std::vector<uint8_t> image =
      codec_test::WavImage(layout, codec_test::SinePcm(layout, frames, frequency, 0.5));
  return std::string(image.begin(), image.end());
}

TEST(UsedFunSounds, RowsCutKnownExtensionsAndSaveThemBack) {
  struct Case {
    std::string file;
    std::string column;
    int type;
    std::string savedBack;
  };
  const Case cases[] = {
      {"Animals\\Dog.wav", "Animals\\Dog", kFunSoundWav, "Animals\\Dog.wav"},
      {"Horn.MP3", "Horn", kFunSoundMp3, "Horn.mp3"},
      {"own_sounds\\clip.ogg", "own_sounds\\clip.ogg", kFunSoundUnknown, "own_sounds\\clip.ogg"},
      {".wav", ".wav", kFunSoundUnknown, ".wav"},
      {"noextension", "noextension", kFunSoundUnknown, "noextension"},
  };
  for (const Case& c : cases) {
    const UsedFunSound row = UsedRowFromFunSound({"name", c.file});
    EXPECT_EQ(row.file, c.column) << c.file;
    EXPECT_EQ(row.type, c.type) << c.file;
    EXPECT_EQ(FunSoundFromUsedRow(row).file, c.savedBack) << c.file;
    EXPECT_EQ(FunSoundFromUsedRow(row).name, "name");
  }
}

TEST(UsedFunSounds, RemovingAFileTakesEveryEntryAlsoConsecutiveOnes) {
  std::vector<FunSound> sounds{{"a", "x.wav"}, {"b", "G\\y.wav"}, {"c", "G\\y.wav"}, {"d", "g\\Y.wav"}, {"e", "G\\y.wav"}};
  EXPECT_EQ(RemoveFunSoundsUsing(sounds, "G\\y.wav"), (std::vector<size_t>{1, 2, 4}));
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].name, "a");
  EXPECT_EQ(sounds[1].name, "d") << "the record compares names exactly";
}

TEST(GroupNames, OnlyNamesThatMakeOneNewFolderAreAccepted) {
  for (const char* good : {"Animals", "New Folder", "a.b", "...", "Grüße", "x y"}) {
    EXPECT_TRUE(IsAcceptableGroupName(good)) << good;
  }
  for (const char* bad : {"", ".", "..", "a/b", "/", "a\\b", "..\\x", "line\nbreak", "tab\t", "bell\a", "del\x7f"}) {
    EXPECT_FALSE(IsAcceptableGroupName(bad)) << bad;
  }
}

TEST(SoundPageTexts, TableFiltersBecomeDesktopFilters) {
  EXPECT_EQ(DesktopFileFilter("WAV Sound files (*.wav)|*.wav|MP3 Sound files (*.mp3)|*.mp3||"),
            "WAV Sound files (*.wav);;MP3 Sound files (*.mp3)");
  EXPECT_EQ(DesktopFileFilter("Sounds|*.wav||"), "Sounds (*.wav)");
  EXPECT_EQ(DesktopFileFilter(""), "");
}

class ReplaceSoundFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResStrings();
    WriteWholeFile(folder_.File("old.wav"), oldSound_);
    WriteWholeFile(folder_.File("new.wav"), newSound_);
  }
  TempFolder folder_;
  const std::string oldSound_ = Wav(441, 440.0);
  const std::string newSound_ = Wav(882, 880.0);
};

TEST_F(ReplaceSoundFileTest, ReplacesOnlyWithACompleteSoundAndKeepsTheOldFileOtherwise) {
  WriteWholeFile(folder_.File("broken.wav"), "RIFF....WAVEjunk");
  EXPECT_FALSE(ReplaceSoundFile(folder_.File("broken.wav"), folder_.File("old.wav")));
  EXPECT_FALSE(GetLastErrorText().empty());
  EXPECT_FALSE(ReplaceSoundFile(folder_.File("missing.wav"), folder_.File("old.wav")));
  EXPECT_EQ(ReadWholeFile(folder_.File("old.wav")), oldSound_);

  ASSERT_TRUE(ReplaceSoundFile(folder_.File("new.wav"), folder_.File("old.wav")));
  EXPECT_EQ(ReadWholeFile(folder_.File("old.wav")), newSound_);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 3)
      << "no temporary file is left behind";
}

TEST_F(ReplaceSoundFileTest, AFailingCopyKeepsTheOldFileWithAMessage) {
  // A folder that cannot take the new file: read-only for a user, not a folder for anyone.
  TempFolder target;
  WriteWholeFile(target.File("old.wav"), oldSound_);
  if (geteuid() != 0) {
    ASSERT_EQ(::chmod(target.Path().c_str(), 0555), 0);
    EXPECT_FALSE(ReplaceSoundFile(folder_.File("new.wav"), target.File("old.wav")));
    ::chmod(target.Path().c_str(), 0755);
    EXPECT_EQ(ReadWholeFile(target.File("old.wav")), oldSound_);
    EXPECT_EQ(GetLastErrorText(), "Error copying sound. Error code: 13");
  }
  EXPECT_FALSE(ReplaceSoundFile(folder_.File("new.wav"), target.File("old.wav/inner.wav")));
  EXPECT_EQ(ReadWholeFile(target.File("old.wav")), oldSound_);
  EXPECT_EQ(GetLastErrorText(), "Error copying sound. Error code: 20");
}

TEST_F(ReplaceSoundFileTest, SameFileIsRecognisedThroughLinksButNotByCaseAlone) {
  ASSERT_EQ(::symlink(folder_.File("old.wav").c_str(), folder_.File("link.wav").c_str()), 0);
  EXPECT_TRUE(IsSameFile(folder_.File("link.wav"), folder_.File("old.wav")));
  EXPECT_TRUE(IsSameFile(folder_.Path() + "./old.wav", folder_.File("old.wav")));
  WriteWholeFile(folder_.File("OLD.wav"), newSound_);
  EXPECT_FALSE(IsSameFile(folder_.File("OLD.wav"), folder_.File("old.wav")));
  EXPECT_FALSE(IsSameFile(folder_.File("gone.wav"), folder_.File("gone.wav")));
}

}  // namespace
}  // namespace vocilex

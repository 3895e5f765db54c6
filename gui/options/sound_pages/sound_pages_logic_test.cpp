/*
 * Tests the sound pages' logic without opening a window: turning stored fun sounds into list rows
 * and back, removing the entries of a deleted file, converting dialog filters and recognising one
 * file under two paths. Only the last of these touches the disk, in a temporary folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "audio/base/testing/temp_folder.h"
#include "gui/options/sound_pages/file_filter.h"
#include "gui/options/sound_pages/same_file.h"
#include "gui/options/sound_pages/used_fun_sounds.h"

namespace vocilex {
namespace {

using testing::TempFolder;
using testing::WriteWholeFile;

TEST(UsedFunSounds, RowsCutKnownExtensionsAndSaveThemBack) {
  struct Case {
    std::string file;
    std::string column;
    int type;
    std::string savedBack;
  };
  // A known extension is cut from the column and kept as the type, so "Horn.MP3" comes back as
  // "Horn.mp3" with its capitals lost. Other names stay whole with the unknown type, also ".wav",
  // which would leave nothing to show.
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
  std::vector<FunSound> sounds{
      {"a", "x.wav"}, {"b", "G\\y.wav"}, {"c", "G\\y.wav"}, {"d", "g\\Y.wav"}, {"e", "G\\y.wav"}};
  // The indices are positions before the removal. Entries 1 and 2 are neighbours, a case where a
  // loop that steps on after erasing would skip the second.
  EXPECT_EQ(RemoveFunSoundsUsing(sounds, "G\\y.wav"), (std::vector<size_t>{1, 2, 4}));
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].name, "a");
  EXPECT_EQ(sounds[1].name, "d") << "the record compares names exactly";
}

TEST(FileFilter, TableFiltersBecomeDesktopFilters) {
  EXPECT_EQ(DesktopFileFilter("WAV Sound files (*.wav)|*.wav|MP3 Sound files (*.mp3)|*.mp3||"),
            "WAV Sound files (*.wav);;MP3 Sound files (*.mp3)");
  // A name without parentheses gets its patterns added.
  EXPECT_EQ(DesktopFileFilter("Sounds|*.wav||"), "Sounds (*.wav)");
  EXPECT_EQ(DesktopFileFilter(""), "");
}

TEST(SameFile, IsRecognisedThroughLinksButNotByCaseAlone) {
  TempFolder folder;
  WriteWholeFile(folder.File("old.wav"), "sound");
  ASSERT_EQ(::symlink(folder.File("old.wav").c_str(), folder.File("link.wav").c_str()), 0);
  EXPECT_TRUE(IsSameFile(folder.File("link.wav"), folder.File("old.wav")));
  // The same file in another spelling, with an extra "./" in the path.
  EXPECT_TRUE(IsSameFile(folder.Path() + "./old.wav", folder.File("old.wav")));
  // Needs a file system that distinguishes case; otherwise this would overwrite old.wav and both
  // names would mean one file.
  WriteWholeFile(folder.File("OLD.wav"), "other");
  EXPECT_FALSE(IsSameFile(folder.File("OLD.wav"), folder.File("old.wav")));
  // Even identical paths are not the same file when nothing exists there.
  EXPECT_FALSE(IsSameFile(folder.File("gone.wav"), folder.File("gone.wav")));
}

}  // namespace
}  // namespace vocilex

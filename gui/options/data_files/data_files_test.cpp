/*
 * Exercises the listing, import, delete and group functions against real files below a temporary
 * home folder. The fixture points the data folders there and clears the last error text, which is
 * shared state, so a test reads only messages set since then. Most tests write a source file with
 * Outside, call one function, then compare its result, the error text and the bytes or names left
 * in the destination folder. Sound and picture content is built in memory, plug-ins are copied
 * from fixture libraries, and a small mounted file system supplies the full-disk and read-only
 * cases.
 */
#include "gui/options/data_files/data_files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "audio/base/error_texts.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "gui/common/gui_seam.h"
#include "gui/common/last_error_text.h"
#include "gui/options/data_files/file_error_boxes.h"
#include "gui/options/data_files/vst_load_check.h"
#include "gui/skin/skin_file_writers.h"
#include "gui/skin/testing/bmp_forms.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::WriteWholeFile;

// A playable 16-bit mono WAV with `frames` samples of a ramp.
std::string WavBytes(uint32_t frames) {
  // Writes the low byte first whatever the byte order of the machine: le(44100, 4), which is
  // 0xAC44, gives the bytes 44 AC 00 00.
  auto le = [](uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
  };
  // Two bytes for each 16-bit mono sample. The RIFF size adds 36 for what lies between it and the
  // samples: 4 for "WAVE", 24 for the fmt chunk and 8 for the data header. 400 frames give 800
  // data bytes, a RIFF size of 836 and a file of 844 bytes.
  const uint32_t data = frames * 2;
  std::string wav = "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4) +
                    le(88200, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4);
  // The ramp wraps to stay within two bytes: sample 1772 would be 65564 and is stored as 28.
  for (uint32_t i = 0; i < frames; ++i) wav += le(i * 37 % 65536, 2);
  return wav;
}

// Copies by range, so zero bytes inside the data do not end the string.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A BMP file of a solid picture.
std::string Picture(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return Bytes(EncodeBmp24(image));
}

// Sorted because directory order is unspecified. The error_code form makes a missing folder give
// an empty list instead of an exception, so an empty result does not prove that the folder exists.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class DataFiles : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture object. The folder getters depend on InitDataFolders,
  // so it has to come before any test asks for a path.
  void SetUp() override {
    LoadResStrings();
    InitDataFolders(home_.Path());
    SetVstCheckProgram(VST_CHECK_PROGRAM);
    SetLastErrorText("");
  }
  // Creates a source file apart from the data folders and returns its full path. The name may hold
  // subfolders ("sub/rain.wav"), which lets two sources share one file name; that is how the tests
  // provoke a clash in the destination.
  std::string Outside(const std::string& name, const std::string& content) {
    const std::string path = home_.File("outside/" + name);
    fs::create_directories(fs::path(path).parent_path());
    WriteWholeFile(path, content);
    return path;
  }
  testing::TempFolder home_;
};

TEST(DataFileNames, PathsAndNamesAsTheListsShowThem) {
  struct Case {
    const char* path;
    const char* fileName;
    const char* baseName;
    const char* plugInName;
  };
  // The rows cover the edges of the name rules: a backslash is an ordinary character, a leading
  // dot starts no extension, and just the last dot cuts, so "two.dots.so" becomes "two.dots".
  // Upper-casing the first character leaves ".hidden" unchanged because that character is the dot.
  const Case cases[] = {
      {"/p/Effects/robot.so", "robot.so", "robot", "Robot"},
      {"rain.mp3", "rain.mp3", "rain", "Rain"},
      {"/in/back\\slash.WAV", "back\\slash.WAV", "back\\slash", "Back\\slash"},
      {"/x/.hidden", ".hidden", ".hidden", ".hidden"},
      {"/x/two.dots.so", "two.dots.so", "two.dots", "Two.dots"},
      {"/x/noext", "noext", "noext", "Noext"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileNameOf(c.path), c.fileName);
    EXPECT_EQ(FileBaseName(c.path), c.baseName);
    EXPECT_EQ(PlugInNameFromPath(c.path), c.plugInName);
  }
  EXPECT_EQ(MakePath("a", "b"), "a/b");
  EXPECT_EQ(MakePath("a/", "b"), "a/b");
  // Here a trailing backslash does count as a separator, so no "/" is added, unlike in the name
  // functions above.
  EXPECT_EQ(MakePath("a\\", "b"), "a\\b");
}

TEST_F(DataFiles, ListsShowWhatTheFoldersHold) {
  WriteWholeFile(GetEffectsFolder() + "robot.so", "x");
  WriteWholeFile(GetEffectsFolder() + "readme.txt", "x");
  // The leftover entry shows that the list is emptied before it is filled.
  std::vector<std::string> list{"stale"};
  ListVstFiles(kVstEffect, list);
  EXPECT_EQ(list, std::vector<std::string>{"Robot"});
  EXPECT_TRUE(VstExists(kVstEffect, "Robot"));  // shown capitalised, found case-blind
  // Looks in another kind folder, which holds nothing, so the "Robot" entry of the previous call
  // has to disappear too.
  ListVstFiles(kVstFilter, list);
  EXPECT_TRUE(list.empty());

  for (const char* name : {"b.mp3", "a.wav", "c.MP3", "d.WAV", "e.ogg"})
    WriteWholeFile(GetBackSoundsFolder() + name, "x");
  ListBackSoundFiles(list);
  // Must stop the test on a wrong count, since the slices below reach two elements in from the
  // start.
  ASSERT_EQ(list.size(), 4u);
  // The two halves are sorted separately: WAV files must come before MP3 files, but within each
  // half the order is the file system's. Sorting the whole list would hide a mix-up between the
  // halves.
  std::vector<std::string> wavs(list.begin(), list.begin() + 2), mp3s(list.begin() + 2, list.end());
  std::sort(wavs.begin(), wavs.end());
  std::sort(mp3s.begin(), mp3s.end());
  EXPECT_EQ(wavs, (std::vector<std::string>{"a.wav", "d.WAV"}));
  EXPECT_EQ(mp3s, (std::vector<std::string>{"b.mp3", "c.MP3"}));

  WriteWholeFile(GetPicturesFolder() + "Cat.BMP", "x");
  // ListPictures appends, unlike the two lists above, so the earlier entry has to survive.
  list = {"kept"};
  ListPictures(list);
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "Cat"}));
  EXPECT_TRUE(PictureExists("Cat"));
  EXPECT_EQ(PicturePath(""), "");
  EXPECT_EQ(PicturePath("../config"), "");
}

TEST_F(DataFiles, DeleteRemovesWriteProtectedFilesAndReportsMissingOnes) {
  const std::string sound = GetBackSoundsFolder() + "rain.wav";
  WriteWholeFile(sound, "x");
  ::chmod(sound.c_str(), 0444);
  EXPECT_TRUE(DeleteBackSoundFile("rain.wav"));
  EXPECT_FALSE(fs::exists(sound));

  EXPECT_FALSE(DeleteBackSoundFile("rain.wav"));
  // The message joins the system's text for the error number with the full path, not just the name
  // passed in.
  EXPECT_EQ(GetLastErrorText(), Win32ErrorText(ENOENT) + "\nFile: \"" + sound + "\"");
  EXPECT_FALSE(DeletePictureFile("../config"));  // never a file outside its folder
  EXPECT_FALSE(DeleteFunSoundFile("..\\config.ini"));

  fs::create_directories(GetEmoticSoundsFolder() + "Animals");
  WriteWholeFile(GetEmoticSoundsFolder() + "Animals/Dog.wav", "x");
  EXPECT_TRUE(DeleteFunSoundFile("animals\\dog.wav"));  // stored case, found case-blind
  WriteWholeFile(GetPicturesFolder() + "cat.bmp", "x");
  EXPECT_TRUE(DeletePictureFile("cat"));
  // The plug-in is deleted by its shown name, so "Radio" has to find radio.so.
  WriteWholeFile(GetFiltersFolder() + "radio.so", "x");
  EXPECT_TRUE(DeleteVstFile(kVstFilter, "Radio"));
  EXPECT_TRUE(FolderNames(GetFiltersFolder()).empty());
}

TEST_F(DataFiles, SoundImportsCopyOnlyPlayableFilesAndReplaceOnlyWhenAsked) {
  const std::string wav = Outside("rain.wav", WavBytes(400));
  ASSERT_TRUE(ImportBackSound(wav)) << GetLastErrorText();
  // Comparing sizes is enough to tell the versions apart: 400 frames make 844 bytes and 800 frames
  // make 1644.
  EXPECT_EQ(ReadWholeFile(GetBackSoundsFolder() + "rain.wav").size(), WavBytes(400).size());

  // Existing name: refused unless replacing; the old file stays until the new one is complete.
  const std::string newer = Outside("sub/rain.wav", "");
  WriteWholeFile(newer, WavBytes(800));
  EXPECT_FALSE(ImportBackSound(newer));
  EXPECT_EQ(GetLastErrorText(), "Background sound \"rain.wav\" already exists.");
  // Permission to replace does not skip the sound check: the existing 844-byte file must still be
  // there after the refusal.
  WriteWholeFile(newer, "not a sound");
  EXPECT_FALSE(ImportBackSound(newer, ExistingFile::kReplace));
  EXPECT_EQ(ReadWholeFile(GetBackSoundsFolder() + "rain.wav").size(), WavBytes(400).size());
  WriteWholeFile(newer, WavBytes(800));
  EXPECT_TRUE(ImportBackSound(newer, ExistingFile::kReplace));
  EXPECT_EQ(ReadWholeFile(GetBackSoundsFolder() + "rain.wav").size(), WavBytes(800).size());

  // A file imported onto itself stays as it is.
  EXPECT_TRUE(ImportBackSound(GetBackSoundsFolder() + "rain.wav", ExistingFile::kReplace));
  EXPECT_EQ(ReadWholeFile(GetBackSoundsFolder() + "rain.wav").size(), WavBytes(800).size());
  // An exact listing also proves that no temporary copy stayed behind after the failed and the
  // successful imports.
  EXPECT_EQ(FolderNames(GetBackSoundsFolder()), std::vector<std::string>{"rain.wav"});

  // Fun sounds: own_sounds appears on demand, other groups must exist.
  EXPECT_TRUE(ImportSoundFile(wav, "own_sounds"));
  EXPECT_TRUE(EmoticSoundExists("own_sounds\\rain.wav"));
  EXPECT_FALSE(ImportSoundFile(wav, "own_sounds"));
  EXPECT_EQ(GetLastErrorText(), "Fun Sound \"own_sounds\\rain.wav\" already exists");
  EXPECT_FALSE(ImportSoundFile(wav, "Animals"));
  // The refused import must not have created the group folder on its way to failing.
  EXPECT_FALSE(fs::exists(GetEmoticSoundsFolder() + "Animals"));
  fs::create_directories(GetEmoticSoundsFolder() + "Animals/Dogs");
  // The group is given in its stored form; its backslash becomes a real folder level on disk.
  EXPECT_TRUE(ImportSoundFile(wav, "Animals\\Dogs"));
  EXPECT_TRUE(fs::exists(GetEmoticSoundsFolder() + "Animals/Dogs/rain.wav"));
  EXPECT_FALSE(ImportSoundFile(wav, "..\\outside"));
}

TEST_F(DataFiles, HostileSourceNames) {
  struct Case {
    std::string name;
    bool accepted;
  };
  // 251 letters plus ".wav" make 255 bytes, so a temporary name formed by lengthening the whole
  // name would not fit. The refused rows hold a newline, a tab and bytes that are not valid UTF-8.
  const Case cases[] = {
      {"say \"hi\" 'there'.wav", true},
      {std::string(251, 'l') + ".wav", true},  // the longest name the file system allows
      {"two\nlines.wav", false},
      {"tab\there.wav", false},
      {"bad\xff\xfe.wav", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastErrorText("");
    const std::string source = Outside(c.name, WavBytes(100));
    // Makes sure the odd name really exists on disk, so a refusal is about the name and not about
    // a missing source.
    ASSERT_TRUE(fs::exists(source));
    EXPECT_EQ(ImportBackSound(source), c.accepted) << GetLastErrorText();
    EXPECT_EQ(fs::exists(GetBackSoundsFolder() + c.name), c.accepted);
    if (!c.accepted) {
      EXPECT_NE(GetLastErrorText().find("cannot be used"), std::string::npos);
    }
  }
  // No temporary file is left behind by any of them.
  for (const std::string& name : FolderNames(GetBackSoundsFolder()))
    EXPECT_EQ(name.find(".vcx-copy"), std::string::npos);

  // "\\" belongs to the name on this system, but the ini files separate group folders with it:
  // every import refuses such a name rather than store the part after it.
  const std::string sound = Outside("back\\slash.wav", WavBytes(100));
  const std::string picture = Outside("back\\slash.bmp", "BM");
  const std::string plugIn = Outside("back\\slash.so", "x");
  // Wrapping each call in a function without arguments lets imports with different parameters
  // share one loop. The lambdas capture the source paths by reference, so they must run while
  // those strings are alive.
  const struct {
    const char* what;
    std::function<bool()> import;
    std::string folder;
  } imports[] = {
      {"background", [&] { return ImportBackSound(sound); }, GetBackSoundsFolder()},
      {"fun sound", [&] { return ImportSoundFile(sound, ""); }, GetEmoticSoundsFolder()},
      {"picture", [&] { return ImportPicture(picture); }, GetPicturesFolder()},
      {"plug-in", [&] { return ImportVstFile(kVstEffect, kNoOwnerWindow, plugIn); }, GetEffectsFolder()},
  };
  for (const auto& i : imports) {
    SCOPED_TRACE(i.what);
    SetLastErrorText("");
    EXPECT_FALSE(i.import());
    // The opening quote is part of the search, so a message naming just "slash.wav" would not
    // pass.
    EXPECT_NE(GetLastErrorText().find("\"back\\slash."), std::string::npos) << GetLastErrorText();
    // Searching for "slash" catches both the full name and a file stored under the part after the
    // backslash.
    for (const std::string& name : FolderNames(i.folder)) EXPECT_EQ(name.find("slash"), std::string::npos) << name;
  }
}

TEST_F(DataFiles, BrokenSoundsAndUnreadableSourcesCopyNothing) {
  struct Case {
    const char* name;
    std::string content;
  };
  // The cut file stops at byte 30, inside the format fields, which occupy bytes 20 to 35, so it
  // has a valid start but no sample data.
  const Case cases[] = {{"empty.wav", ""}, {"text.wav", "hello"}, {"cut.wav", WavBytes(100).substr(0, 30)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ImportBackSound(Outside(c.name, c.content)));
    // Requires just some message, because the reason differs between the rows.
    EXPECT_FALSE(GetLastErrorText().empty());
  }
  EXPECT_FALSE(ImportBackSound(home_.File("outside/missing.wav")));
  EXPECT_TRUE(FolderNames(GetBackSoundsFolder()).empty());
}

TEST_F(DataFiles, PictureImportStoresLowerCaseBmpAndReplacesOnlyWhenAsked) {
  // Both pictures have the same dimensions, so they can differ in content but not in size; the
  // checks below therefore compare bytes.
  const std::string first = Picture(4, 4, Qt::red), second = Picture(4, 4, Qt::blue);
  ASSERT_TRUE(ImportPicture(Outside("Cat.BMP", first))) << GetLastErrorText();
  EXPECT_EQ(FolderNames(GetPicturesFolder()), std::vector<std::string>{"Cat.bmp"});
  // The source differs from the stored file in case alone and still counts as the same picture.
  // The message uses the source's spelling, "cat".
  EXPECT_FALSE(ImportPicture(Outside("cat.bmp", second)));
  EXPECT_EQ(GetLastErrorText(), "Picture \"cat\" already exist");
  EXPECT_TRUE(ImportPicture(home_.File("outside/cat.bmp"), ExistingFile::kReplace));
  // Replacing changes the bytes but keeps the existing spelling "Cat.bmp"; a second file "cat.bmp"
  // beside it would fail this check.
  EXPECT_EQ(FolderNames(GetPicturesFolder()), std::vector<std::string>{"Cat.bmp"});
  EXPECT_EQ(ReadWholeFile(GetPicturesFolder() + "Cat.bmp"), second);
  EXPECT_TRUE(ImportPicture(GetPicturesFolder() + "Cat.bmp", ExistingFile::kReplace));
  EXPECT_EQ(ReadWholeFile(GetPicturesFolder() + "Cat.bmp"), second);
}

// A file is kept among the pictures only when it is one the program can draw at the size a
// voice effect's picture may have; otherwise the message names the file and the reason, and
// the folder stays as it was (a picture of the same name included).
TEST_F(DataFiles, PictureImportTakesOnlyPicturesTheProgramCanDraw) {
  ASSERT_TRUE(ImportPicture(Outside("keep.bmp", Picture(4, 4, Qt::green))));
  const std::string kept = ReadWholeFile(GetPicturesFolder() + "keep.bmp");
  // An 8 pixel row takes 24 bytes at 24 bits per pixel, so the pixels need 192 bytes; dropping the
  // last 10 leaves the headers whole and the final row short.
  const std::string cut = Picture(8, 8, Qt::red);
  struct Case {
    const char* name;
    std::string content;
    const char* reason;
  };
  // The "keep.bmp" row aims a broken file at the picture already stored. The huge one has
  // 9,000,000 pixels against a limit of 4194304, which is 2048 x 2048.
  const Case cases[] = {
      {"text.bmp", "not a picture", "not a BMP file"},
      {"empty.bmp", "", "not a BMP file"},
      {"cut.bmp", cut.substr(0, cut.size() - 10), "the file ends inside its pixels"},
      {"keep.bmp", "BM", "the file ends inside its headers"},
      // 3000 x 3000 run-length coded in 6 kB: a 36 MB picture to decode at every start.
      {"huge.bmp", Bytes(testing::RunLengthBmp(3000, 3000, 8, {0}, std::vector<uint8_t>(2 * 3000, 0))),
       "3000 x 3000 pixels, more than the 4194304 allowed here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastErrorText("");
    // Replacing is allowed in every row, so "keep.bmp" is refused for its content and not because
    // the name is taken.
    EXPECT_FALSE(ImportPicture(Outside(c.name, c.content), ExistingFile::kReplace));
    EXPECT_EQ(GetLastErrorText(), std::string("The file \"") + c.name + "\" is no picture that Vocilex can show:\n" +
                                      c.reason + ".\nNothing was imported.");
  }
  EXPECT_EQ(FolderNames(GetPicturesFolder()), std::vector<std::string>{"keep.bmp"});
  EXPECT_EQ(ReadWholeFile(GetPicturesFolder() + "keep.bmp"), kept);
}

TEST_F(DataFiles, PlugInImportLoadsTheFileInAChildFirst) {
  // The two literals are joined at compile time, so VST_FIXTURE_DIR has to be defined as a quoted
  // string.
  const std::string fixtures = VST_FIXTURE_DIR "/";
  struct Case {
    const char* fixture;
    const char* as;
    bool accepted;
    std::string error;
  };
  // Name and content vary separately. The ".so" and "gain.txt" rows hold a working plug-in, so
  // their names alone cause the refusal; the last two have good names but fail in the load check.
  const Case cases[] = {
      {"vst_fixture_gain.so", "g.so", true, ""},  // the shortest name
      {"vst_fixture_gain.so", "Loud.SO", true, ""},
      {"vst_fixture_gain.so", ".so", false, "Illegal VST plug-in file name: \".so\""},
      {"vst_fixture_gain.so", "gain.txt", false, "Illegal VST plug-in file name: \"gain.txt\""},
      {"vst_fixture_no_outputs.so", "mute.so", false, VcxVstErrorText(VST_ERR_NO_AUDIO)},
      {"vst_fixture_fault_entry.so", "crash.so", false, VcxVstErrorText(VST_ERR_EXCEPTION)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.as);
    const std::string source = Outside(c.as, ReadWholeFile(fixtures + c.fixture));
    EXPECT_EQ(ImportVstFile(kVstEffect, kNoOwnerWindow, source), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(GetLastErrorText(), c.error);
    }
  }
  std::vector<std::string> list;
  ListVstFiles(kVstEffect, list);
  std::sort(list.begin(), list.end());
  // Exactly the two accepted files are listed, so none of the refused ones was left in the folder.
  EXPECT_EQ(list, (std::vector<std::string>{"G", "Loud"}));

  // The content is no plug-in, yet the message is about the name: the existence check comes before
  // the load check. "loud.so" also matches "Loud.SO" without regard to case.
  EXPECT_FALSE(ImportVstFile(kVstEffect, kNoOwnerWindow, Outside("loud.so", "junk")));
  EXPECT_EQ(GetLastErrorText(), "Plug-in \"Loud\" already exists.");
  EXPECT_TRUE(ImportVstFile(kVstEffect, kNoOwnerWindow, GetEffectsFolder() + "Loud.SO", ExistingFile::kReplace));
  // Replacing with a file that is no plug-in keeps the old one.
  EXPECT_FALSE(ImportVstFile(kVstEffect, kNoOwnerWindow, home_.File("outside/loud.so"), ExistingFile::kReplace));
  EXPECT_EQ(ReadWholeFile(GetEffectsFolder() + "Loud.SO"), ReadWholeFile(fixtures + "vst_fixture_gain.so"));
}

TEST_F(DataFiles, APlugInThatHangsWhileLoadingIsRefusedInTime) {
  // The second argument keeps the wait for the hanging child short; the call at the end of the
  // test puts the ordinary setting back, as the setting outlives this test.
  SetVstCheckProgram(VST_CHECK_PROGRAM, 500);
  const std::string source = Outside("stuck.so", ReadWholeFile(VST_FIXTURE_DIR "/vst_fixture_hang_open.so"));
  EXPECT_FALSE(ImportVstFile(kVstEffect, kNoOwnerWindow, source));
  // A hang is reported with the same text as the plug-in that crashes in its entry point.
  EXPECT_EQ(GetLastErrorText(), VcxVstErrorText(VST_ERR_EXCEPTION));
  EXPECT_FALSE(VstExists(kVstEffect, "Stuck"));
  SetVstCheckProgram(VST_CHECK_PROGRAM);
}

TEST_F(DataFiles, GroupsTakeOnlyPlainFolderNames) {
  // Besides separators and control characters, the last entry is the first byte of a two-byte
  // UTF-8 sequence with its second byte absent.
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "new\nline", "bell\a", "\xc3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(IsValidGroupName(bad));
    EXPECT_FALSE(CreateFunSoundGroup("", bad));
    EXPECT_NE(GetLastErrorText().find("cannot be used"), std::string::npos);
  }
  EXPECT_EQ(FolderNames(GetEmoticSoundsFolder()), std::vector<std::string>{});
  ASSERT_TRUE(CreateFunSoundGroup("", "Tiere \"süß\""));
  ASSERT_TRUE(CreateFunSoundGroup("Tiere \"süß\"", "Hunde"));
  EXPECT_TRUE(fs::is_directory(GetEmoticSoundsFolder() + "Tiere \"süß\"/Hunde"));
  EXPECT_FALSE(CreateFunSoundGroup("", "Tiere \"süß\""));  // exists already
  EXPECT_NE(GetLastErrorText().find("Cannot create directory"), std::string::npos);
  // The parent is checked as well as the new name: "escape" is a plain name, but ".." may not be
  // its parent.
  EXPECT_FALSE(CreateFunSoundGroup("..", "escape"));
  EXPECT_FALSE(DeleteFunSoundGroup("Tiere \"süß\""));  // not empty
  EXPECT_NE(GetLastErrorText().find("Cannot delete directory"), std::string::npos);
  // The inner group has to go first, since a group is removed only when empty.
  EXPECT_TRUE(DeleteFunSoundGroup("Tiere \"süß\"\\Hunde"));
  EXPECT_TRUE(DeleteFunSoundGroup("Tiere \"süß\""));
  EXPECT_FALSE(DeleteFunSoundGroup(".."));
}

// Mounts a small tmpfs over the folder for the test's life; skips when mounting is not allowed.
class SmallDisk {
 public:
  // Mounting normally needs special privileges, so failure is recorded and left for the test to
  // query through Mounted.
  explicit SmallDisk(const std::string& folder) : folder_(folder) {
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k,mode=0755") == 0;
  }
  // The lazy unmount succeeds even if something still holds a file open there. The object is local
  // to the test body, so the mount goes before the fixture's temporary folder is destroyed.
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  // Remounting keeps the files already there. A read-only mount stops root as well, whereas
  // removing write permission from the folder would not.
  bool MakeReadOnly() { return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16k") == 0; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

TEST_F(DataFiles, FullDiskAndReadOnlyFolderLoseNothing) {
  SmallDisk disk(GetBackSoundsFolder());
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  ASSERT_TRUE(ImportBackSound(Outside("rain.wav", WavBytes(1000)))) << GetLastErrorText();

  // 20000 frames need 40044 bytes, more than the 16 KiB disk holds, while the 1000-frame file
  // already there takes 2044. The copy therefore runs out of space partway.
  const std::string big = Outside("big/rain.wav", WavBytes(20000));
  EXPECT_FALSE(ImportBackSound(big, ExistingFile::kReplace));
  EXPECT_NE(GetLastErrorText().find("Error copying sound"), std::string::npos);
  EXPECT_NE(GetLastErrorText().find(Win32ErrorText(ENOSPC)), std::string::npos);
  EXPECT_EQ(ReadWholeFile(GetBackSoundsFolder() + "rain.wav").size(), WavBytes(1000).size());
  // The partial copy must be removed after the failure, or it would keep using up the disk.
  EXPECT_EQ(FolderNames(GetBackSoundsFolder()), std::vector<std::string>{"rain.wav"});

  ASSERT_TRUE(disk.MakeReadOnly());
  EXPECT_FALSE(DeleteBackSoundFile("rain.wav"));
  EXPECT_NE(GetLastErrorText().find("Error deleting Background sound. File: \"" + GetBackSoundsFolder() + "rain.wav\""),
            std::string::npos);
  EXPECT_TRUE(BackSoundExists("rain.wav"));
  EXPECT_FALSE(ImportBackSound(Outside("snow.wav", WavBytes(10))));
  EXPECT_FALSE(BackSoundExists("snow.wav"));
}

// Answers every box with OK and keeps its text.
class RecordingSeam : public GuiSeam {
 public:
  int ShowMessageBox(WindowHandle, const std::string&, const std::string& text, unsigned flags) override {
    texts.push_back(text);
    lastFlags = flags;
    return 1;
  }
  bool OpenUrl(const QUrl&) override { return false; }
  std::vector<std::string> texts;
  unsigned lastFlags = 0;
};

TEST_F(DataFiles, ErrorBoxes) {
  RecordingSeam seam;
  InstallGuiSeam(&seam);
  // SetUp cleared the error text, and an empty text must open no box.
  ShowLastFileError(kNoOwnerWindow);  // nothing to show
  EXPECT_TRUE(seam.texts.empty());
  // The percent signs would be misread if the message were ever used as a format string; they have
  // to reach the box unchanged.
  EXPECT_FALSE(DeleteBackSoundFile("gone %s %n.wav"));
  ShowLastFileError(kNoOwnerWindow);
  ShowComError("Cannot reach the service %s", 0x6e, kNoOwnerWindow);
  // Taken out before the assertion, which can leave the test early; otherwise the installed
  // pointer would outlive the local seam.
  InstallGuiSeam(nullptr);
  ASSERT_EQ(seam.texts.size(), 2u);
  // Holds because showing the box leaves the last error text in place and ShowComError does not
  // overwrite it.
  EXPECT_EQ(seam.texts[0], GetLastErrorText());
  EXPECT_EQ(seam.texts[1], "Cannot reach the service %s\nError code: 0x6e (\"" + Win32ErrorText(0x6e) + "\")");
}

}  // namespace
}  // namespace vocilex

/*
 * Exercises the folder table, the name checks, the case-insensitive lookup and the program folder
 * against real temporary folders. The table is process-wide, so each test that uses it calls
 * InitDataFolders with its own folder before asking for paths. The last test changes the
 * environment and the current directory instead, and puts the directory back.
 */
#include "audio/base/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "audio/base/testing/temp_folder.h"

namespace vocilex {
namespace {

using testing::TempFolder;
using testing::WriteWholeFile;

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

TEST(PathsTest, DataFoldersAreFormedAndCreated) {
  TempFolder folder;
  std::string base = folder.Path();
  // Path() ends in "/", so cutting one character gives the same base without it; both forms must
  // lead to the same table.
  InitDataFolders(base.substr(0, base.size() - 1));
  std::string withoutSlash = GetEffectsFolder();
  InitDataFolders(base);
  EXPECT_EQ(GetEffectsFolder(), withoutSlash);
  EXPECT_EQ(GetBaseFolder(), base);
  EXPECT_EQ(GetConfigIniPath(), base + "config.ini");
  EXPECT_EQ(GetVoiceEffectsIniPath(), base + "voiceeffects.ini");
  for (const char* name : {"Effects", "Filters", "Equalizers", "backsounds", "emoticsounds", "pictures"}) {
    EXPECT_TRUE(IsFolder(base + name)) << name;
  }
  EXPECT_EQ(GetPicturesFolder(), base + "pictures/");
}

TEST(PathsTest, BuildersRefuseNamesThatLeaveTheirFolder) {
  TempFolder folder;
  InitDataFolders(folder.Path());
  std::string base = folder.Path();
  EXPECT_EQ(GetVstPath(kVstFilter, "Bravulon"), base + "Filters/Bravulon.so");
  // 3 is no known kind, so the name gets its suffix but no folder.
  EXPECT_EQ(GetVstPath(3, "Bravulon"), "Bravulon.so");
  EXPECT_EQ(GetEmoticSoundPath("animals\\dog.wav"), base + "emoticsounds/animals/dog.wav");
  EXPECT_EQ(GetBackSoundPath("rain.mp3"), base + "backsounds/rain.mp3");
  // Covers climbing with either separator, an absolute path, a climb after a harmless first
  // folder, and the empty name.
  for (const char* hostile : {"../../etc/passwd", "..\\..\\x.wav", "/etc/passwd", "a/../../b", ""}) {
    EXPECT_EQ(GetEmoticSoundPath(hostile), "") << hostile;
    EXPECT_EQ(GetBackSoundPath(hostile), "") << hostile;
  }
  for (const char* hostile : {"../evil", "sub/evil", "..", "a\\b", ""}) {
    EXPECT_EQ(GetVstPath(kVstEffect, hostile), "") << hostile;
  }
}

TEST(PathsTest, ContainedNamesMayHoldDotsButNeverLeave) {
  // The dots matter only when they make up a whole component: "..up.bmp" is a plain file name,
  // while ".", "./" and "././." name no file at all.
  const std::pair<const char*, bool> cases[] = {
      {"up.bmp", true},         {"./up.bmp", true},     {"sub/./up.bmp", true}, {".hidden.bmp", true},
      {"sub//up.bmp", true},    {"..up.bmp", true},     {".", false},           {"./", false},
      {"././.", false},         {"..", false},          {"./../up.bmp", false}, {"sub/../../up.bmp", false},
      {"sub/../up.bmp", false}, {"/etc/passwd", false}, {"/./up.bmp", false},   {"", false},
  };
  for (const auto& [name, contained] : cases) {
    EXPECT_EQ(IsContainedRelativeName(name), contained) << name;
  }
  TempFolder folder;
  InitDataFolders(folder.Path());
  WriteWholeFile(folder.Path() + "backsounds/Rain.wav", "");
  // The "." is dropped and "rain.wav" takes the spelling on disk, "Rain.wav".
  EXPECT_EQ(GetBackSoundPath(".\\rain.wav"), folder.Path() + "backsounds/Rain.wav");
  EXPECT_EQ(GetEmoticSoundPath("./animals/./dog.wav"), folder.Path() + "emoticsounds/animals/dog.wav");
}

TEST(PathsTest, NamesResolveWithoutRegardToCase) {
  TempFolder folder;
  InitDataFolders(folder.Path());
  std::string base = folder.Path();
  WriteWholeFile(base + "Effects/lurvane.so", "");
  mkdir((base + "emoticsounds/Animals").c_str(), 0755);
  WriteWholeFile(base + "emoticsounds/Animals/Dog.WAV", "");
  EXPECT_EQ(GetVstPath(kVstEffect, "Lurvane"), base + "Effects/lurvane.so");
  EXPECT_EQ(GetEmoticSoundPath("animals\\dog.wav"), base + "emoticsounds/Animals/Dog.WAV");
  // The folder is found as "Animals", but no file matches, so "cat.wav" stays as asked.
  EXPECT_EQ(GetEmoticSoundPath("animals\\cat.wav"), base + "emoticsounds/Animals/cat.wav");
  // Dog.WAV matches but cannot be opened as a folder, so the walk ends there and "x" is appended
  // unchanged.
  EXPECT_EQ(GetEmoticSoundPath("animals\\dog.wav\\x"), base + "emoticsounds/Animals/Dog.WAV/x")
      << "a file is no folder";

  // Deep names resolve component by component; a name beyond the system's path limit is refused.
  std::string deep = base + "emoticsounds", asked;
  // Each level adds six characters, 900 in all, which stays well below PATH_MAX while forcing 150
  // separate case lookups.
  for (int i = 0; i < 150; ++i) {
    deep += "/Level";
    asked += "level\\";
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  WriteWholeFile(deep + "/Deep.wav", "");
  EXPECT_EQ(GetEmoticSoundPath(asked + "deep.wav"), deep + "/Deep.wav");
  // Grows two characters at a time until the name alone reaches PATH_MAX, so the length test
  // refuses it whatever the base folder is.
  std::string tooLong;
  while (tooLong.size() < PATH_MAX) tooLong += "a\\";
  EXPECT_EQ(GetEmoticSoundPath(tooLong + "dog.wav"), "");
  EXPECT_EQ(ResolvePathCase(base, std::string(PATH_MAX, 'a')), "");
}

TEST(PathsTest, ProgramFolderComesFromVocilexHome) {
  TempFolder folder;
  std::string base = folder.Path();
  setenv("VOCILEX_HOME", base.substr(0, base.size() - 1).c_str(), 1);
  EXPECT_EQ(GetExeFolder(), base);
  // The current directory belongs to the whole process, so it is remembered here and restored
  // below for the tests that follow.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  EXPECT_EQ(SetCurrentDirToExeFolder(), base);
  char now[4096];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_EQ(std::string(now) + "/", base);
  ASSERT_EQ(chdir(previous), 0);
  // Without the variable, the folder must come from the path of the test program itself, up to and
  // including its last slash.
  unsetenv("VOCILEX_HOME");
  std::string module = GetModulePath();
  EXPECT_EQ(GetExeFolder(), module.substr(0, module.rfind('/') + 1));
}

}  // namespace
}  // namespace vocilex

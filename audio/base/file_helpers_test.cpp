/*
 * Runs the file helpers on real files in a temporary folder made for each test. The copy test
 * builds on its own earlier steps: the first copy creates the folder that a later one copies into,
 * and the target keeps the content that the last check expects.
 */
#include "audio/base/file_helpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <regex>

#include "audio/base/paths.h"
#include "audio/base/testing/temp_folder.h"

namespace vocilex {
namespace {

using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WriteWholeFile;

TEST(FileHelpersTest, FileExistsTakesPathsAndPatterns) {
  TempFolder folder;
  WriteWholeFile(folder.File("a.wav"), "x");
  EXPECT_TRUE(FileExists(folder.File("a.wav")));
  EXPECT_TRUE(FileExists(folder.File("*.wav")));
  EXPECT_FALSE(FileExists(folder.File("*.mp3")));
  EXPECT_FALSE(FileExists(folder.File("b.wav")));
  EXPECT_FALSE(FileExists(""));

  // Brackets and backslashes are part of names, not patterns.
  WriteWholeFile(folder.File("song [live].wav"), "x");
  WriteWholeFile(folder.File("a\\b.mp3"), "x");
  EXPECT_TRUE(FileExists(folder.File("song [live].wav")));
  // The brackets are matched literally while the star in the same pattern still works as a
  // wildcard.
  EXPECT_TRUE(FileExists(folder.File("song [live]*")));
  EXPECT_TRUE(FileExists(folder.File("a\\b.mp3")));
  EXPECT_TRUE(FileExists(folder.File("a\\?.mp3")));
}

TEST(FileHelpersTest, CopyReplacesAtomicallyAndCreatesFolders) {
  TempFolder folder;
  WriteWholeFile(folder.File("new.so"), "new content");
  std::string target = folder.File("Effects/sub/plugin.so");
  ASSERT_TRUE(CopyFileShell(folder.File("new.so"), target));
  EXPECT_EQ(ReadWholeFile(target), "new content");

  // A reader that mapped the old file keeps seeing it after the copy replaced it.
  WriteWholeFile(folder.File("newer.so"), "NEWER CONTENT");
  int fd = open(target.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // 11 is the length of "new content". The mapping holds on to the old file's data, so it shows
  // whether the copy replaced the file or wrote into it.
  void* view = mmap(nullptr, 11, PROT_READ, MAP_PRIVATE, fd, 0);
  ASSERT_NE(view, MAP_FAILED);
  ASSERT_TRUE(CopyFileShell(folder.File("newer.so"), target));
  EXPECT_EQ(std::string(static_cast<const char*>(view), 11), "new content");
  EXPECT_EQ(ReadWholeFile(target), "NEWER CONTENT");
  munmap(view, 11);
  close(fd);

  // The destination is now an existing folder, so the file keeps its source name inside it.
  ASSERT_TRUE(CopyFileShell(folder.File("new.so"), folder.Path() + "Effects"));
  EXPECT_EQ(ReadWholeFile(folder.File("Effects/new.so")), "new content");
  // A missing source fails at open, before anything touches the target, so the old content must
  // still be there.
  EXPECT_FALSE(CopyFileShell(folder.File("missing.so"), target));
  EXPECT_EQ(ReadWholeFile(target), "NEWER CONTENT");
}

TEST(FileHelpersTest, VersionOfTheProgramFile) {
  std::string text;
  EXPECT_EQ(GetFileVersionString(GetModulePath(), text), 0);
  EXPECT_TRUE(std::regex_match(text, std::regex("\\d+\\.\\d+\\.\\d+\\.\\d+"))) << text;
  // The text still holds the version from the call above, so this also shows that a failure
  // empties it.
  EXPECT_NE(GetFileVersionString("/nonexistent/file", text), 0);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace vocilex

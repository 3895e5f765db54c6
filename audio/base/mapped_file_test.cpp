/*
 * Checks MappedFile against real files in a temporary folder: their content, a file shortened
 * after opening, and paths that cannot be opened. The failure test turns on the process-wide log
 * and reads the messages back from its file.
 */
#include "audio/base/mapped_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "audio/base/log.h"
#include "audio/base/testing/temp_folder.h"

namespace vocilex {
namespace {

using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WriteWholeFile;

TEST(MappedFileTest, MapsTheWholeFile) {
  TempFolder folder;
  std::string path = folder.File("sound.wav");
  WriteWholeFile(path, "RIFF....WAVE");
  MappedFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.Size(), 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.View()), file.Size()), "RIFF....WAVE");
  EXPECT_EQ(file.Path(), path);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Path(), "");
  // Closing a closed file is allowed.
  file.Close();
}

TEST(MappedFileTest, AFileTruncatedAfterOpenKeepsItsBytes) {
  // Another program may shrink a sound file while it plays: the view must stay readable.
  TempFolder folder;
  std::string path = folder.File("rain.wav");
  // 196625 bytes, far more than the 100 left by truncate, so a view that still depended on the
  // file would lose nearly all of it.
  const std::string content(3 * 65536 + 17, 'r');
  WriteWholeFile(path, content);
  MappedFile file;
  ASSERT_TRUE(file.Open(path));
  ASSERT_EQ(::truncate(path.c_str(), 100), 0);
  const auto* bytes = reinterpret_cast<const char*>(file.View());
  EXPECT_EQ(std::string(bytes, file.Size()), content);
}

TEST(MappedFileTest, FailuresAreLoggedAndLeaveItClosed) {
  TempFolder folder;
  std::string log = folder.File("test.log");
  LogInit(log, false, false, false, 0, false);
  // A failed open is logged through LogPoint, which needs the trace level.
  LogSetLevel(kLogTrace);

  MappedFile file;
  std::string empty = folder.File("empty.wav");
  WriteWholeFile(empty, "");
  struct Case {
    std::string path;
    const char* logged;
  };
  // The missing file fails in open itself; the empty file and the folder can be opened but are
  // refused by the checks on type and size.
  const Case cases[] = {
      {folder.File("missing.wav"), "        == MappedFile::Open(): Error of open file: No such file or directory\r\n"},
      {empty, "    Error: Create file mapping error: "},
      {folder.Path(), "    Error: Create file mapping error: "},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(file.Open(c.path)) << c.path;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Path(), "");
    EXPECT_NE(ReadWholeFile(log).find(c.logged), std::string::npos) << c.path;
  }
  EXPECT_NE(ReadWholeFile(log).find("       <-- MappedFile::Open() = false\r\n"), std::string::npos);
  // The log outlives this test, so it is switched off and its file closed before the folder object
  // is destroyed.
  LogSetLevel(kLogOff);
  LogInit("", false, false, false, 0, false);
}

}  // namespace
}  // namespace vocilex

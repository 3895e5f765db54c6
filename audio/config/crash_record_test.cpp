/*
 * Runs the crash writer in forked children, because it ends its process, then checks from the
 * parent what was left in config.ini and "exceptinfo". The fixture makes a temporary folder both
 * the current directory and the data folder, so the writer's relative paths and its config path
 * meet in one place. Cases cover text limits, a missing text, failed writes, a full disk and
 * simultaneous faults. The last test calls the text routine directly and compares it with the ini
 * layer.
 */
#include "audio/config/crash_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/base/paths.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/config/ini_config.h"
#include "platform/ini/ini_document.h"

namespace vocilex {
namespace {

using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WriteWholeFile;

class CrashRecordTest : public ::testing::Test {
 protected:
  // The directory change must come first, since "exceptinfo" is opened by relative name; children
  // inherit both it and the data folder through fork.
  void SetUp() override {
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
    InitDataFolders(folder_.Path());
  }
  void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }

  // Runs the writer in a child, as a faulting program would; returns its exit status.
  // `beforeFault` runs in the child between the start and the fault.
  int CrashChild(const char* text, const std::function<void()>& beforeFault = {}) {
    // The fork also confines the writer's static state and any resource limit to the child, so
    // each crash starts from the parent's untouched copy.
    pid_t child = fork();
    if (child == 0) {
      PrepareCrashRecord();
      if (beforeFault) beforeFault();
      WriteCrashInfoAndExit(text);
      _exit(42);  // only without a text
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal yields -1, which cannot be mistaken for exit code 1 or 42.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempFolder folder_;
  char previous_[PATH_MAX];
};

TEST_F(CrashRecordTest, FaultLeavesFlagAndTextAndExitCodeOne) {
  WriteWholeFile(folder_.File("config.ini"), "[SYS]\r\nlang=de\r\nCrash = 0\r\n[monitors]\r\nmonitorOn=1\r\n");
  EXPECT_EQ(CrashChild("Plug-in \"Lurvane\" failed \xE2\x82\xAC \xF0\x9F\x8E\xB5"), 1);
  // The key keeps its spelling and its CRLF, but everything from the end of the name to the line
  // end is replaced, so "Crash = 0" loses its blanks.
  EXPECT_EQ(ReadWholeFile(folder_.File("config.ini")), "[SYS]\r\nlang=de\r\nCrash=1\r\n[monitors]\r\nmonitorOn=1\r\n");
  std::string info = ReadWholeFile(folder_.File("exceptinfo"));
  ASSERT_EQ(info.size(), kCrashInfoBytes);
  // The length is passed explicitly because a plain literal would stop at the first zero byte.
  EXPECT_EQ(info.substr(0, 4), std::string("P\0l\0", 4));
  CrashRecord record = ReadCrashRecord();
  EXPECT_TRUE(record.crashed);
  EXPECT_EQ(record.text, "Plug-in \"Lurvane\" failed \xE2\x82\xAC \xF0\x9F\x8E\xB5");

  ClearCrashRecord();
  // The second call finds no "exceptinfo" and must pass quietly.
  ClearCrashRecord();
  EXPECT_FALSE(ReadCrashRecord().crashed);
  EXPECT_NE(access("exceptinfo", F_OK), 0);
  EXPECT_NE(ReadWholeFile(folder_.File("config.ini")).find("Crash=0"), std::string::npos);
}

TEST_F(CrashRecordTest, TextsFillAtMost1023Characters) {
  EXPECT_EQ(CrashChild(std::string(1023, 'a').c_str()), 1);
  std::string info = ReadWholeFile(folder_.File("exceptinfo"));
  ASSERT_EQ(info.size(), kCrashInfoBytes);
  // The last character is unit 1022, at bytes 2044 and 2045; the terminator takes 2046 and 2047.
  EXPECT_EQ(info[2044], 'a');
  EXPECT_EQ(info.substr(2046), std::string("\0\0", 2));
  EXPECT_EQ(ReadCrashRecord().text.size(), 1023u);

  // The last character needs two units: 1022 + 2 = 1024 exceeds 1023, so it is dropped whole and
  // one unit stays unused.
  EXPECT_EQ(CrashChild((std::string(1022, 'b') + "\xF0\x9F\x8E\xB5").c_str()), 1);
  EXPECT_EQ(ReadCrashRecord().text, std::string(1022, 'b')) << "a surrogate pair is never split";
  EXPECT_EQ(CrashChild(std::string(5000, 'c').c_str()), 1);
  EXPECT_EQ(ReadCrashRecord().text, std::string(1023, 'c'));
}

TEST_F(CrashRecordTest, WithoutATextOnlyTheFlagIsSet) {
  EXPECT_EQ(CrashChild(nullptr), 42);
  // No config.ini exists here; the writer treats that as empty input and creates the file with a
  // new section.
  EXPECT_EQ(ReadWholeFile(folder_.File("config.ini")), "[sys]\ncrash=1\n");
  CrashRecord record = ReadCrashRecord();
  EXPECT_TRUE(record.crashed);
  EXPECT_EQ(record.text, "");
}

// A write that fails half-way (here: a file size limit) keeps the previous record whole.
TEST_F(CrashRecordTest, AFailedWriteLeavesThePreviousRecordWhole) {
  ASSERT_EQ(CrashChild("previous"), 1);
  const std::string previous = ReadWholeFile(folder_.File("exceptinfo"));
  EXPECT_EQ(CrashChild("next",
                       [] {
                         ::signal(SIGXFSZ, SIG_IGN);
                         // The limit lies below the record's 2048 bytes, so its write fails
                         // part-way, while the short config.ini still fits. With SIGXFSZ ignored,
                         // the write returns an error instead of killing the child.
                         const rlimit limit{1024, 1024};
                         ::setrlimit(RLIMIT_FSIZE, &limit);
                       }),
            1);
  EXPECT_EQ(ReadWholeFile(folder_.File("exceptinfo")), previous);
  EXPECT_EQ(ReadCrashRecord().text, "previous");
  EXPECT_FALSE(std::filesystem::exists(folder_.File(".exceptinfo.crash")));
}

// A data folder that fills up while the program runs still takes the whole record, in the
// space set aside at start. Needs a small file system of its own: a tmpfs mounted as root.
TEST_F(CrashRecordTest, AFullDiskStillTakesTheRecordAndTheFlag) {
  const std::string disk = folder_.File("disk");
  std::filesystem::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  WriteWholeFile(disk + "/config.ini", "[sys]\nlang=de\n");
  ASSERT_EQ(chdir(disk.c_str()), 0);
  InitDataFolders(disk);
  // The filler runs after PrepareCrashRecord has reserved its space, so only that reserve,
  // released at the fault, leaves room for the record.
  const int status = CrashChild("the record", [&] {
    const std::string filler = disk + "/filler";
    int file = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
    static char block[4096];
    // Writing goes on until the file system refuses more.
    while (::write(file, block, sizeof block) > 0) {
    }
    ::close(file);
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadWholeFile(disk + "/exceptinfo").size(), kCrashInfoBytes);
  EXPECT_EQ(ReadWholeFile(disk + "/config.ini"), "[sys]\nlang=de\ncrash=1\n");
  EXPECT_EQ(ReadCrashRecord().text, "the record");
  // The mount cannot be detached while it is the current directory, so the test leaves it first.
  ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
  InitDataFolders(folder_.Path());
  EXPECT_EQ(::umount(disk.c_str()), 0);
}

TEST_F(CrashRecordTest, LeftoverFileWithoutFlagIsNotRead) {
  WriteWholeFile(folder_.File("config.ini"), "[sys]\ncrash=0\n");
  WriteWholeFile(folder_.File("exceptinfo"), std::string("o\0l\0d\0", 6));
  // The flag decides: with crash=0 the reader returns before it opens the leftover file.
  EXPECT_FALSE(ReadCrashRecord().crashed);
  EXPECT_EQ(ReadCrashRecord().text, "");
}

// Two threads may fault at the same moment; the record stays whole and config.ini intact.
TEST_F(CrashRecordTest, ThreadsFaultingTogetherLeaveOneWholeRecord) {
  for (int round = 0; round < 10; ++round) {
    // Each round starts without the flag, so a crash=1 from the round before cannot satisfy the
    // check.
    WriteWholeFile(folder_.File("config.ini"), "[sys]\nlang=de\n[stream]\nbuffsN=8\n");
    pid_t child = fork();
    if (child == 0) {
      PrepareCrashRecord();
      std::vector<std::thread> threads;
      for (char letter : {'a', 'b', 'c', 'd'}) {
        threads.emplace_back([letter] { WriteCrashInfoAndExit(std::string(1000, letter).c_str()); });
      }
      // The first writer keeps its turn until _exit(1) ends the process, so the joins do not
      // finish and 42 would mean that no writer exited.
      for (std::thread& thread : threads) thread.join();
      _exit(42);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadWholeFile(folder_.File("config.ini")), "[sys]\nlang=de\ncrash=1\n[stream]\nbuffsN=8\n");
    std::string text = ReadCrashRecord().text;
    ASSERT_EQ(text.size(), 1000u);
    // Any of the four letters may win, so the first character tells which text to expect.
    EXPECT_EQ(text, std::string(1000, text[0])) << "one writer's text, not a mix";
  }
}

// The fault-path flag writer must agree with the ini layer on every shape of file.
TEST(CrashFlagTextTest, MatchesTheIniLayer) {
  // The inputs vary the line end, blank lines, letter case, a byte order mark and an empty value.
  // With two [sys] sections the first counts: "crashed" is another key, so crash=1 goes behind it
  // and the later crash=0 stays.
  const char* inputs[] = {
      "",
      "[sys]",
      "[sys]\nlang=de",
      "[sys]\nlang=de\n\n[stream]\nbuffsN=10\n",
      "; note\n[ Sys ]\nCRASH=0\n",
      "[stream]\nx=1\n",
      "[stream]\nx=1",
      "[sys]\ncrashed=1\n[sys]\ncrash=0\n",
      "\xEF\xBB\xBF[sys]\ncrash=\n",
      "[sys]\nnot a key\n",
  };
  for (const char* input : inputs) {
    char out[512];
    size_t length = SetCrashFlagInText(input, std::strlen(input), out, sizeof out);
    ASSERT_NE(length, SIZE_MAX) << input;
    ini::IniDocument raw = ini::IniDocument::Parse(std::string_view(out, length));
    ini::IniDocument expected = ini::IniDocument::Parse(input);
    expected.Set("sys", "crash", "1");
    // Both sides pass through Parse and Serialize, so the comparison is between documents, not the
    // writer's raw bytes.
    EXPECT_EQ(raw.Serialize(), expected.Serialize()) << "input: " << input;
    EXPECT_EQ(raw.Get("sys", "crash"), "1");
  }
  char tiny[4];
  // The six bytes of the header line already exceed the four available.
  EXPECT_EQ(SetCrashFlagInText("[sys]\n", 6, tiny, sizeof tiny), SIZE_MAX);
}

}  // namespace
}  // namespace vocilex

/*
 * Checks the log through the bytes it leaves in files of a temporary folder. The level, settings
 * and open file belong to the process, so the tests that log choose their own path and the fixture
 * switches the log off afterwards. Covered are prefixes, fields, levels, the cut at 1023
 * characters and several processes writing one file.
 */
#include "audio/base/log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "audio/base/error_box_owner.h"
#include "audio/base/testing/temp_folder.h"

namespace vocilex {
namespace {

using testing::ReadWholeFile;
using testing::TempFolder;

class LogTest : public ::testing::Test {
 protected:
  // Runs while folder_ still exists: the empty path differs from the test's, so LogInit closes the
  // file before the folder object is destroyed.
  void TearDown() override {
    LogSetLevel(kLogOff);
    LogInit("", false, false, false, 0, false);
  }
  // A log without time and thread fields, so lines can be compared whole.
  std::string StartPlain(unsigned level, int csv = 0, bool compact = false) {
    std::string path = folder_.File("plain.log");
    LogInit(path, false, false, false, csv, compact);
    LogSetLevel(level);
    return path;
  }
  TempFolder folder_;
};

void WriteOneOfEach() {
  LogException("exception %d", 1);
  LogError("error %s", "two");
  LogWarning("warning");
  LogInfo("info");
  LogTrace("trace");
  LogPoint("Cls::Point");
  LogPoint("Cls::Point", "note %u", 7u);
  LogEnter("Cls::Method");
  LogEnter("Cls::Method", "path=%s", "/a b");
  LogLeave("Cls::Method");
  LogLeave("Cls::Method", "%d", -3);
  LogLeaveBool("Cls::Method", false);
  // An empty message still makes a line, of the prefix alone.
  LogInfo("%s", "");
}

TEST_F(LogTest, LinesCarryTheirPrefixesAndTraceForms) {
  std::string path = StartPlain(kLogTrace);
  WriteOneOfEach();
  EXPECT_EQ(ReadWholeFile(path),
            "Exception: exception 1\r\n"
            "    Error: error two\r\n"
            "  Warning: warning\r\n"
            "           info\r\n"
            "        == trace\r\n"
            "        == Cls::Point()\r\n"
            "        == Cls::Point(): note 7\r\n"
            "       --> Cls::Method()\r\n"
            "       --> Cls::Method(path=/a b)\r\n"
            "       <-- Cls::Method()\r\n"
            "       <-- Cls::Method() = -3\r\n"
            "       <-- Cls::Method() = false\r\n"
            "           \r\n");
}

TEST_F(LogTest, CompactAndCsvPrefixes) {
  std::string path = StartPlain(kLogTrace, 0, true);
  LogError("e");
  LogInfo("i");
  LogPoint("P");
  LogEnter("E");
  LogLeave("L");
  EXPECT_EQ(ReadWholeFile(path), "Error: e\r\ni\r\n==P()\r\n--> E()\r\n<-- L()\r\n");

  std::string csvPath = folder_.File("csv.log");
  // LogInit leaves the level alone, so the trace level from StartPlain still holds.
  LogInit(csvPath, true, true, false, 1, false);
  LogError("message");
  LogInfo("plain");
  std::string csv = ReadWholeFile(csvPath);
  // CSV fields are not padded, and the plain line has an empty kind, hence the two semicolons
  // before its text.
  EXPECT_TRUE(std::regex_match(csv, std::regex("\\d{1,2}:\\d{1,2}:\\d{1,2};\\[\\d+\\];Error;message\r\n"
                                               "\\d{1,2}:\\d{1,2}:\\d{1,2};\\[\\d+\\];;plain\r\n")))
      << csv;
}

TEST_F(LogTest, ConsoleGetsTheSameLineWithANewline) {
  std::string path = folder_.File("console.log");
  LogInit(path, false, false, true, 0, false);
  LogSetLevel(kLogErrors);
  ::testing::internal::CaptureStdout();
  LogError("to both");
  // 1023 characters less the 11 of the prefix leave 1012 of the 2000.
  LogError("%s", std::string(2000, 'y').c_str());
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "    Error: to both\n    Error: " + std::string(1012, 'y') + "\n");
  EXPECT_EQ(ReadWholeFile(path), "    Error: to both\r\n    Error: " + std::string(1012, 'y') + "\r\n");
}

TEST_F(LogTest, LevelDecidesWhichLinesAreWritten) {
  struct Case {
    unsigned level;
    size_t lines;
  };
  // WriteOneOfEach writes 2 error-level, 1 warning, 2 info and 8 trace lines.
  for (Case c : {Case{1, 2}, Case{2, 3}, Case{3, 5}, Case{4, 13}}) {
    // The log appends, so each level needs a file of its own for the count. The levels add up: 2,
    // 2 + 1, 3 + 2 and 5 + 8 lines.
    std::string path = folder_.File("level" + std::to_string(c.level) + ".log");
    LogInit(path, false, false, false, 0, false);
    LogSetLevel(c.level);
    WriteOneOfEach();
    std::string text = ReadWholeFile(path);
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, c.lines) << "level " << c.level;
  }
}

TEST_F(LogTest, LevelZeroCreatesNoFile) {
  std::string path = StartPlain(kLogOff);
  WriteOneOfEach();
  // The file is opened by the first line that passes the level, and here none does.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(LogTest, TimeAndThreadFieldsArePadded) {
  char field[32];
  // The padding depends on csvMode, which is 0 here by default or from the TearDown of an earlier
  // test.
  EXPECT_EQ(LogFormatTime(field, sizeof field, 9, 5, 3), 9u);
  EXPECT_STREQ(field, "9:5:3    ");
  LogFormatTime(field, sizeof field, 23, 59, 59);
  EXPECT_STREQ(field, "23:59:59 ");
  LogFormatThread(field, sizeof field, 123456);
  // Eight characters already fill the width, so no blank follows.
  EXPECT_STREQ(field, "[123456]");
  LogFormatThread(field, sizeof field, 42);
  EXPECT_STREQ(field, "[42]    ");
}

TEST_F(LogTest, StartWritesTheTimeFieldAndSetsTheCaption) {
  std::string path = folder_.File("vcx_test.log");
  // Emptied first, so that the caption found below must come from LogStart.
  SetErrorBoxOwner(kNoOwnerWindow, "");
  LogStart(path, kLogTrace);
  EXPECT_EQ(GetErrorBoxCaption(), "Vocilex");
  LogEnter("AudioFileStream::OpenMediaFile", "%s", "/tmp/x.wav");
  std::string text = ReadWholeFile(path);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(
      text, match,
      std::regex("(\\d{1,2}:\\d{1,2}:\\d{1,2} *)       --> AudioFileStream::OpenMediaFile\\(/tmp/x.wav\\)\r\n")))
      << text;
  // The pattern leaves exactly seven blanks to the arrow's prefix, so the group holds the whole
  // time field, for example "9:5:3" and four blanks.
  EXPECT_EQ(match[1].length(), 9);
}

TEST_F(LogTest, LongLinesAreCutTo1023Characters) {
  std::string path = StartPlain(kLogErrors);
  std::string longText(5000, 'x');
  LogError("%s", longText.c_str());
  std::string text = ReadWholeFile(path);
  ASSERT_EQ(text.size(), 1023u + 2);
  EXPECT_EQ(text.substr(0, 11), "    Error: ");
  EXPECT_EQ(text.substr(1023), "\r\n");

  // Characters, not bytes: a line of two- or four-byte characters is as long as one of ASCII.
  struct Case {
    const char* character;
    int count;
    size_t kept;  // characters of the message in the line
  } cases[] = {{"\xC3\xA4", 700, 700}, {"\xC3\xA4", 1100, 1012}, {"\xF0\x9F\x98\x80", 1100, 1012}};
  // 700 characters of two bytes exceed 1023 bytes but are kept whole. 1012 of four bytes take 4048
  // bytes, which with the 11 of the prefix still fit the 4092 a line can hold.
  for (const Case& c : cases) {
    std::string wide;
    for (int i = 0; i < c.count; ++i) wide += c.character;
    // Two cases share the count 1100, and the log appends: without the byte length in the name
    // both lines would land in one file.
    std::string widePath =
        folder_.File("wide" + std::to_string(c.count) + "_" + std::to_string(std::strlen(c.character)) + ".log");
    LogInit(widePath, false, false, false, 0, false);
    LogError("%s", wide.c_str());
    std::string line = ReadWholeFile(widePath);
    EXPECT_EQ(line, "    Error: " + wide.substr(0, c.kept * std::strlen(c.character)) + "\r\n") << c.count;
  }
}

TEST_F(LogTest, ForkedWritersNeverInterleave) {
  std::string path = StartPlain(kLogErrors);
  constexpr int kWriters = 4;
  constexpr int kLines = 300;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    // Nothing has been logged yet, so the children inherit no open descriptor. With an inherited
    // one they would share a single flock, which would not keep them apart.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child opens the file itself, like a second program writing the same log.
      LogInit(path, false, false, false, 0, false);
      std::string filler(200 + writer * 50, static_cast<char>('a' + writer));
      for (int line = 0; line < kLines; ++line) LogError("w%d l%d %s", writer, line, filler.c_str());
      // Ends the child at once; otherwise it would go on through the rest of the test as a second
      // test run.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::istringstream lines(ReadWholeFile(path));
  std::string line;
  std::vector<int> counts(kWriters, 0);
  // getline removes only the LF, so the CR is still part of the line.
  std::regex pattern("    Error: w(\\d) l\\d+ ([a-d]+)\r");
  while (std::getline(lines, line)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, pattern)) << line.substr(0, 80);
    int writer = std::stoi(match[1]);
    // Length and letter together show that no other writer's text got in: writer 2 sends 'c' 300
    // times.
    EXPECT_EQ(match[2].length(), 200 + writer * 50);
    EXPECT_EQ(match[2].str().find_first_not_of(static_cast<char>('a' + writer)), std::string::npos);
    ++counts[writer];
  }
  // A line overwritten by another process would be missing here.
  for (int count : counts) EXPECT_EQ(count, kLines);
}

}  // namespace
}  // namespace vocilex

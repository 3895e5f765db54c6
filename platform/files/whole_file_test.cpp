/*
 * Runs ReadFileBytes on real files in a temporary folder. The first test cuts a file short on disk
 * after reading it and expects the bytes in memory to be unchanged. The second goes through paths
 * that must be refused, with one FileBytes throughout to show that a refusal leaves it alone.
 */
#include "platform/files/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "audio/base/testing/temp_folder.h"

namespace vocilex {
namespace {

using testing::TempFolder;
using testing::WriteWholeFile;

std::string Text(const FileBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data.get()), bytes.size);
}

TEST(WholeFileTest, ReadsTheWholeFileAndKeepsItsBytesWhenTheFileChangesLater) {
  TempFolder folder;
  const std::string path = folder.File("rain.wav");
  const std::string content(3 * 65536 + 17, 'r');
  WriteWholeFile(path, content);
  FileBytes bytes;
  // The limit equals the file's size, which still passes: only a larger file is refused.
  ASSERT_TRUE(ReadFileBytes(path, content.size(), bytes));
  ASSERT_EQ(::truncate(path.c_str(), 100), 0);
  EXPECT_EQ(Text(bytes), content);
  EXPECT_EQ(bytes.status.st_size, static_cast<off_t>(content.size()));

  WriteWholeFile(path, "");
  // An empty file passes even a limit of 0 and replaces what bytes held before.
  ASSERT_TRUE(ReadFileBytes(path, 0, bytes));
  EXPECT_EQ(bytes.size, 0u);
}

TEST(WholeFileTest, WhatCannotBeReadWholeIsRefusedWithItsCauseAndLeavesTheBytesAsTheyWere) {
  TempFolder folder;
  WriteWholeFile(folder.File("big.wav"), std::string(1001, 'b'));
  ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    int cause;
  };
  const Case cases[] = {
      {folder.File("missing.wav"), ENOENT},
      {folder.File("big.wav"), EFBIG},  // one byte above the limit
      {folder.Path(), EISDIR},
      {folder.File("pipe"), EINVAL},  // refused at once, not waited on for a writer
  };
  WriteWholeFile(folder.File("kept"), "kept");
  FileBytes bytes;
  ASSERT_TRUE(ReadFileBytes(folder.File("kept"), 1000, bytes));
  for (const Case& c : cases) {
    // Reset for each case, so that the cause of the last one cannot pass for this one.
    int cause = 0;
    EXPECT_FALSE(ReadFileBytes(c.path, 1000, bytes, &cause)) << c.path;
    EXPECT_EQ(cause, c.cause) << c.path << ": " << std::strerror(cause);
    EXPECT_EQ(Text(bytes), "kept");
  }
}

}  // namespace
}  // namespace vocilex

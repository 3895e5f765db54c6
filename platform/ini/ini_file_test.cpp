#include "platform/ini/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/base/testing/temp_folder.h"

namespace vocilex::ini {
namespace {

class IniFileTest : public ::testing::Test {
 protected:
  std::string Read() const { return vocilex::testing::ReadWholeFile(path_); }
  void Write(const std::string& text) const { vocilex::testing::WriteWholeFile(path_, text); }
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  vocilex::testing::TempFolder folder_;
  std::string path_ = folder_.File("config.ini");
};

TEST_F(IniFileTest, WritesCreateAndKeepUnknownKeys) {
  EXPECT_EQ(ReadText(path_, "sys", "lang", "en"), "en");
  Write("[sys]\ncrash=1\nfuture=kept\n");
  chmod(path_.c_str(), 0600);
  ASSERT_TRUE(WriteText(path_, "SYS", "lang", "de"));
  EXPECT_EQ(Read(), "[sys]\ncrash=1\nfuture=kept\nlang=de\n");
  EXPECT_EQ(ReadText(path_, "sys", "LANG", "en"), "de");
  struct stat status {};
  stat(path_.c_str(), &status);
  EXPECT_EQ(status.st_mode & 0777, 0600u) << "the file keeps its permissions";
  ASSERT_TRUE(DeleteSection(path_, "sys"));
  EXPECT_EQ(Read(), "");
  // Only the file and its lock remain: no temporary files are left behind.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{".config.ini.lock", "config.ini"}));
}

TEST_F(IniFileTest, FilesThatCannotBeReadWholeAreNeverRewritten) {
  std::string huge(kMaxIniFileBytes + 10, 'x');
  Write("[sys]\nlang=de\n" + huge);
  EXPECT_EQ(ReadText(path_, "sys", "lang", "en"), "en");
  EXPECT_FALSE(WriteText(path_, "sys", "crash", "0"));
  EXPECT_EQ(Read().size(), huge.size() + 14);

  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
  EXPECT_FALSE(WriteText(path_, "sys", "crash", "0"));
  EXPECT_TRUE(std::filesystem::is_directory(path_));

  // A pipe in place of the file must not make a reader wait for a writer that never comes.
  std::filesystem::remove(path_);
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(ReadText(path_, "sys", "lang", "en"), "en");
  EXPECT_FALSE(WriteText(path_, "sys", "crash", "0"));
  EXPECT_EQ(std::filesystem::status(path_).type(), std::filesystem::file_type::fifo);
}

// A config.ini that the user keeps elsewhere (a dotfiles folder) and links into the program
// folder stays a link; the file it names is replaced in its own folder.
TEST_F(IniFileTest, WritesGoThroughSymbolicLinksToTheFileTheyName) {
  namespace fs = std::filesystem;
  fs::create_directories(folder_.File("dotfiles/vocilex"));
  const std::string real = folder_.File("dotfiles/vocilex/config.ini");
  vocilex::testing::WriteWholeFile(real, "[sys]\nlang=de\n");
  chmod(real.c_str(), 0600);
  // Two links: a relative one to an absolute one.
  fs::create_symlink(real, folder_.File("dotfiles/current.ini"));
  fs::create_symlink("dotfiles/current.ini", path_);

  ASSERT_TRUE(WriteText(path_, "sys", "crash", "1"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_TRUE(fs::is_symlink(folder_.File("dotfiles/current.ini")));
  EXPECT_EQ(vocilex::testing::ReadWholeFile(real), "[sys]\nlang=de\ncrash=1\n");
  struct stat status {};
  ASSERT_EQ(stat(real.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // No temporary file is left in either folder; the lock stays beside the name the programs use.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{".config.ini.lock", "config.ini", "dotfiles"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.File("dotfiles/vocilex")), fs::directory_iterator()), 1);

  // A link whose file is gone gets the file created where it points.
  fs::remove(real);
  ASSERT_TRUE(WriteText(path_, "sys", "lang", "en"));
  EXPECT_EQ(vocilex::testing::ReadWholeFile(real), "[sys]\nlang=en\n");
  EXPECT_TRUE(fs::is_symlink(path_));
}

TEST_F(IniFileTest, ConcurrentWritersFromSeveralProcessesLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kKeys = 40;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int key = 0; key < kKeys; ++key) {
        ok = WriteText(path_, "w" + std::to_string(writer), "k" + std::to_string(key), std::to_string(key)) && ok;
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Meanwhile a reader always sees a whole file.
  for (int i = 0; i < 200; ++i) {
    IniDocument document;
    ReadResult result = ReadIniFile(path_, document);
    EXPECT_TRUE(result == ReadResult::Ok || result == ReadResult::Missing);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  IniDocument document;
  ASSERT_EQ(ReadIniFile(path_, document), ReadResult::Ok);
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int key = 0; key < kKeys; ++key) {
      EXPECT_EQ(document.Get("w" + std::to_string(writer), "k" + std::to_string(key)), std::to_string(key));
    }
  }
}

// Another program writing the file in place: an edit reads it again while the reading does not
// look whole, and takes the finished file; one that never looks whole is handed over as such.
TEST_F(IniFileTest, AnEditReadsAgainUntilTheFileLooksWhole) {
  const auto hasEnd = [](const ReadReport&, const IniDocument& document) { return document.HasSection("end"); };
  Write("[sys]\nlang=de\n");
  int readings = 0;
  const ReadingCheck finishedMeanwhile = [&](const ReadReport& found, const IniDocument& document) {
    if (++readings == 1) std::ofstream(path_, std::ios::app) << "[end]\n";  // the other writer goes on
    return hasEnd(found, document);
  };
  EditReport report;
  bool settled = false;
  const auto edit = [&](const ReadReport& found, IniDocument& document) {
    settled = found.settled;
    document.Set("sys", "crash", "0");
    return true;
  };
  ASSERT_TRUE(EditIniFile(path_, edit, report, finishedMeanwhile));
  EXPECT_EQ(readings, 2);
  EXPECT_TRUE(settled);
  EXPECT_EQ(Read(), "[sys]\nlang=de\ncrash=0\n[end]\n");

  Write("[sys]\nlang=de\n");
  readings = 0;
  const ReadingCheck neverWhole = [&](const ReadReport& found, const IniDocument& document) {
    ++readings;
    return hasEnd(found, document);
  };
  ASSERT_TRUE(EditIniFile(path_, edit, report, neverWhole));
  EXPECT_GT(readings, 1);
  EXPECT_FALSE(settled) << "the edit knows the reading may be cut short";
  EXPECT_EQ(Read(), "[sys]\nlang=de\ncrash=0\n");
}

}  // namespace
}  // namespace vocilex::ini

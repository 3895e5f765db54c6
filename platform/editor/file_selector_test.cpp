// The file selector's command lines and its handling of the dialog's answer, with stand-in
// dialog programs on PATH (real processes, started the way the real dialog is).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/editor/file_selector.h"

namespace {

// Fields not set here are zero, so initialPath and fileTypes stay null unless a test fills them.
// The buffer remains the caller's; null with size 0 makes the selector provide the memory.
VstFileSelect Request(VstInt32 command, char* buffer, VstInt32 size) {
  VstFileSelect select{};
  select.command = command;
  std::strcpy(select.title, "Load a wave file; rm -rf $HOME");
  select.returnPath = buffer;
  select.sizeReturnPath = size;
  return select;
}

TEST(FileSelector, CommandLinesCarryTheRequestAsPlainArguments) {
  VstFileType wave{};
  std::strcpy(wave.name, "Wave");
  std::strcpy(wave.unixType, "wav");
  char initial[] = "/tmp/$(reboot)";
  VstFileSelect select = Request(kVstFileSave, nullptr, 0);
  select.fileTypes = &wave;
  select.nbFileTypes = 1;
  select.initialPath = initial;
  const auto zenity = CFileSelector::zenityArguments(select);
  // The two programs want a filter in opposite order: zenity takes the name first (Wave | *.wav),
  // kdialog the pattern first (*.wav|Wave). The semicolon and $(reboot) must arrive untouched,
  // since a shell would act on both.
  EXPECT_EQ(zenity, (std::vector<std::string>{"zenity", "--file-selection", "--title=Load a wave file; rm -rf $HOME",
                                              "--save", "--confirm-overwrite", "--filename=/tmp/$(reboot)",
                                              "--file-filter=Wave | *.wav"}));
  select.command = kVstFileLoad;
  const auto kdialog = CFileSelector::kdialogArguments(select);
  EXPECT_EQ(kdialog, (std::vector<std::string>{"kdialog", "--getopenfilename", "/tmp/$(reboot)", "*.wav|Wave",
                                               "--title", "Load a wave file; rm -rf $HOME"}));
}

TEST(FileSelector, TakesTheChosenPathAndRefusesCancelEmptyAndTooLong) {
  CFileSelector selector(nullptr);
  // Sixteen bytes hold /home/a/b.wav (13 characters and the terminator) but not
  // /a/very/long/path/name.wav, which needs 27.
  char buffer[16];
  struct Case {
    int status;
    std::string output;
    long answer;
    std::string path;
  };
  const Case cases[] = {
      {0, "/home/a/b.wav\n", 1, "/home/a/b.wav"},
      {0, "/home/a/b.wav", 1, "/home/a/b.wav"},
      {1, "", 0, ""},                              // cancelled
      {0, "\n", 0, ""},                            // nothing chosen
      {-1, "/x.wav\n", 0, ""},                     // the dialog died
      {0, "/a/very/long/path/name.wav\n", 0, ""},  // does not fit: no shortened path
  };
  for (const Case& c : cases) {
    // Cleared per case, so an empty buffer after a refusal cannot be confused with the path left
    // by the case before.
    std::memset(buffer, 0, sizeof buffer);
    VstFileSelect select = Request(kVstFileLoad, buffer, sizeof buffer);
    EXPECT_EQ(selector.takeAnswer(c.status, c.output, &select), c.answer) << c.output;
    EXPECT_EQ(std::string(buffer), c.path) << c.output;
  }
  // No buffer: the selector provides one; several files: one path each.
  VstFileSelect own = Request(kVstFileLoad, nullptr, 0);
  ASSERT_EQ(selector.takeAnswer(0, "/a/very/long/path/name.wav\n", &own), 1);
  EXPECT_STREQ(own.returnPath, "/a/very/long/path/name.wav");
  VstFileSelect many = Request(kVstMultipleFilesLoad, nullptr, 0);
  ASSERT_EQ(selector.takeAnswer(0, "/a.wav\n/b c.wav\n", &many), 1);
  ASSERT_EQ(many.nbReturnPath, 2);
  EXPECT_STREQ(many.returnMultiplePaths[1], "/b c.wav");
}

// PATH is replaced by one temporary folder, so a dialog installed on the machine cannot be found.
// The scripts still run because /bin/sh is named in full and echo, for, case and exit are built
// into the shell.
class DialogOnPath : public testing::Test {
 protected:
  DialogOnPath() {
    char folder[] = "/tmp/vocilex-dialog.XXXXXX";
    folder_ = mkdtemp(folder);
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    setenv("PATH", folder_.c_str(), 1);
  }
  ~DialogOnPath() override {
    // PATH comes back first: the shell started below needs it to find rm.
    setenv("PATH", savedPath_.c_str(), 1);
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  void install(const std::string& name, const std::string& script) {
    const std::string file = folder_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the script is complete and no
    // longer open for writing when it is started.
    std::ofstream(file) << "#!/bin/sh\n" << script << "\n";
    chmod(file.c_str(), 0755);
  }
  std::string folder_;
  std::string savedPath_;
};

TEST_F(DialogOnPath, RunsZenityElseKdialogAndAnswersZeroWithNeither) {
  char buffer[256] = {};
  VstFileSelect select = Request(kVstFileLoad, buffer, sizeof buffer);
  CFileSelector selector(nullptr);
  EXPECT_EQ(selector.run(&select), 0);  // neither program exists

  install("kdialog", "echo /from/kdialog.wav");
  EXPECT_EQ(selector.run(&select), 1);
  EXPECT_STREQ(buffer, "/from/kdialog.wav");

  // zenity first; it hears the title as one argument.
  install("zenity", "for a in \"$@\"; do case \"$a\" in --title=*) echo \"/z/${a#--title=}\";; esac; done");
  // Split at its spaces, the title would yield only /z/Load here.
  EXPECT_EQ(selector.run(&select), 1);
  EXPECT_STREQ(buffer, "/z/Load a wave file; rm -rf $HOME");

  // kdialog is still installed and would answer with a path, so the 0 below also proves that a
  // cancelled zenity does not fall through to kdialog.
  install("zenity", "exit 1");  // the user cancelled
  buffer[0] = 0;
  EXPECT_EQ(selector.run(&select), 0);
  EXPECT_STREQ(buffer, "");
}

}  // namespace

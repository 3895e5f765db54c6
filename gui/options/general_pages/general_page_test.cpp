// The general page on the offscreen platform beside the private sound server: devices and
// folder filled from a fixture config.ini, what each command leaves there after Apply, and
// the start entry.
#include "gui/options/general_pages/general_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <functional>
#include <memory>

#include "audio/base/paths.h"
#include "gui/options/general_pages/autostart_entry.h"
#include "gui/options/sheet/testing/options_test_support.h"

namespace vocilex {
namespace {

// The test of the commands compares the file with this text byte for byte before Apply. The device
// names must be ones that the private sound server offers.
constexpr char kFixtureConfig[] =
    "[sys]\nrecFolder=/srv/recordings\n"
    "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\nmixInSrc=\n";

// Acts like a user's choice: setCurrentIndex alone does not send activated, the signal the page
// listens to. A failed ASSERT leaves only this function, so the calling test runs on.
void Choose(QComboBox& list, const QString& text) {
  const int index = list.findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  list.setCurrentIndex(index);
  emit list.activated(index);
}

class GeneralPageTest : public testing::OptionsTest {
 protected:
  GeneralPageTest() {
    // Keeps the start entry inside the test's own folder, away from the autostart folder of the
    // user who runs the tests.
    setenv("XDG_CONFIG_HOME", home_.File("config-home").c_str(), 1);
    WriteConfig(kFixtureConfig);
  }
  ~GeneralPageTest() override {
    // The sheet goes first, while the variable still points to the test's folder.
    sheet_.reset();
    unsetenv("XDG_CONFIG_HOME");
  }

  // Can be called again within a test: the new sheet is built, and the assignment then destroys
  // the one before it. The config file has to be written before this call.
  void OpenPage() {
    sheet_ = std::make_unique<COptionsSheet>("Options", nullptr, 0);
    page_ = new CPgSoundCard(*sheet_);
    sheet_->AddPage(page_);
    sheet_->show();
    testing::TurnEvents(20);
  }

  // Reads the file at the path that AutostartEntryPath gives under this fixture's XDG_CONFIG_HOME.
  std::string Entry() const { return testing::ReadWholeFile(home_.File("config-home/autostart/vocilex.desktop")); }

  testing::RecordingService service_;
  std::unique_ptr<COptionsSheet> sheet_;
  CPgSoundCard* page_ = nullptr;
};

TEST_F(GeneralPageTest, ShowsTheConfiguredDevicesAndFolder) {
  OpenPage();
  EXPECT_EQ(page_->RecordingList()->currentText(), "Test Microphone");
  EXPECT_EQ(page_->PlaybackList()->currentText(), "Test Speaker");
  EXPECT_EQ(page_->RecordingList()->itemText(0), "");  // "no device" comes first
  EXPECT_EQ(page_->PlaybackList()->itemText(0), "");
  EXPECT_EQ(page_->FolderEdit()->text(), "/srv/recordings");
  EXPECT_TRUE(page_->FolderEdit()->isReadOnly());
  EXPECT_FALSE(page_->AutostartBox()->isChecked());
  EXPECT_EQ(page_->RestartButton()->text(), "Restart service");
  // No message appeared, so the mixer of the configured microphone was looked up without an error.
  EXPECT_TRUE(seam_.texts.empty());
}

// Each case also expects a line that its command must leave alone, such as the monitor when the
// recording device is cleared, so a choice that wipes another setting is noticed.
TEST_F(GeneralPageTest, EachCommandReachesConfigIniThroughApply) {
  const struct {
    const char* command;
    // The lambdas capture this and read page_ only when run, so they act on the page opened in the
    // loop, although the table is built before it.
    std::function<void()> run;
    std::vector<std::string> lines;  // in config.ini after Apply
  } cases[] = {
      {"no recording device",
       [this] { Choose(*page_->RecordingList(), ""); },
       {"input=\n", "mixInSrc=\n", "monitor=Test Speaker\n"}},
      {"no playback device", [this] { Choose(*page_->PlaybackList(), ""); }, {"input=Test Microphone\n", "monitor=\n"}},
      {"another recording folder",
       [this] {
         // The answer must be queued before the click, because the folder dialog is asked for and
         // answered inside click().
         seam_.fileAnswers.push_back("/home/someone/My Recordings");
         page_->BrowseButton()->click();
         EXPECT_EQ(page_->FolderEdit()->text(), "/home/someone/My Recordings");
       },
       {"recFolder=/home/someone/My Recordings\n", "input=Test Microphone\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The Apply of the case before has changed the file, and its service call was recorded; both
    // are reset so that each case starts alike.
    WriteConfig(kFixtureConfig);
    service_.ClearCalls();
    OpenPage();
    c.run();
    EXPECT_EQ(ConfigText(), kFixtureConfig);  // nothing before Apply
    sheet_->ApplyButton()->click();
    const std::string config = ConfigText();
    for (const std::string& line : c.lines) EXPECT_NE(config.find(line), std::string::npos) << line;
    // One Apply tells the service exactly once.
    EXPECT_EQ(service_.CountOf("SrvUpdate"), 1);
    sheet_.reset();
  }
}

TEST_F(GeneralPageTest, ACancelledFolderBrowserChangesNothing) {
  OpenPage();
  // No answer is queued, so the dialog returns an empty path and OnBrowse leaves before it marks
  // the page as modified.
  page_->BrowseButton()->click();
  EXPECT_EQ(page_->FolderEdit()->text(), "/srv/recordings");
  EXPECT_FALSE(sheet_->ApplyButton()->isEnabled());
}

TEST_F(GeneralPageTest, TheStartBoxWritesAndRemovesTheEntryAtOnce) {
  // The same path the page passes to SetAutostart, so the test and the box speak of the same
  // program.
  const std::string program = GetModulePath();
  // An entry that starts another program leaves the box clear; ticking it takes the entry over.
  std::filesystem::create_directories(home_.File("config-home/autostart"));
  testing::WriteWholeFile(home_.File("config-home/autostart/vocilex.desktop"),
                          "[Desktop Entry]\nType=Application\nExec=\"/opt/old/Vocilex\"\n");
  OpenPage();
  EXPECT_FALSE(page_->AutostartBox()->isChecked());
  page_->AutostartBox()->click();
  EXPECT_TRUE(page_->AutostartBox()->isChecked());
  EXPECT_TRUE(IsAutostartOn(program));
  // The path is looked for unescaped, which holds as long as the test program's own path has none
  // of the characters that ExecValue changes.
  EXPECT_NE(Entry().find("Exec=\"" + program + "\"\n"), std::string::npos);
  EXPECT_FALSE(sheet_->ApplyButton()->isEnabled());  // acts at once, nothing to apply

  sheet_->CancelButton()->click();  // Cancel does not undo it
  EXPECT_TRUE(IsAutostartOn(program));
  // A new page reads the box's state from the entry on disk, not from the closed sheet.
  OpenPage();
  EXPECT_TRUE(page_->AutostartBox()->isChecked());
  page_->AutostartBox()->click();
  EXPECT_FALSE(page_->AutostartBox()->isChecked());
  EXPECT_FALSE(std::filesystem::exists(home_.File("config-home/autostart/vocilex.desktop")));
}

TEST(AutostartEntry, NamesTheProgramSoThatTheDesktopRunsExactlyIt) {
  // The C++ literals add one more level of escaping: four backslashes before $x here are two in
  // the entry, and the eight in the backslash case are four there, all for a single one in the
  // path.
  const struct {
    std::string program;
    std::string exec;  // the Exec= line, or "" when no entry can name the program
  } cases[] = {
      {"/usr/bin/Vocilex", "Exec=\"/usr/bin/Vocilex\""},
      {"/home/a b/Vocilex", "Exec=\"/home/a b/Vocilex\""},
      {"/opt/\"q\"/$x`y`/Vocilex", "Exec=\"/opt/\\\\\"q\\\\\"/\\\\$x\\\\`y\\\\`/Vocilex\""},
      {"/opt/back\\slash/100%/Vocilex", "Exec=\"/opt/back\\\\\\\\slash/100%%/Vocilex\""},
      {"relative/Vocilex", ""},
      {"/opt/line\nbreak/Vocilex", ""},
      {"/opt/\xff\xfe/Vocilex", ""},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> text = AutostartEntryText(c.program);
    if (c.exec.empty()) {
      EXPECT_FALSE(text.has_value()) << c.program;
      continue;
    }
    ASSERT_TRUE(text.has_value()) << c.program;
    // The line breaks on both sides make this match a whole line, so extra text after the closing
    // quote would fail.
    EXPECT_NE(text->find("\n" + c.exec + "\n"), std::string::npos) << *text;
    // The group header has to come first, since IsAutostartOn ignores keys that stand before it.
    EXPECT_EQ(text->rfind("[Desktop Entry]\n", 0), 0u);
  }
}

TEST(AutostartEntry, FollowsXdgConfigHomeAndRespectsAHiddenEntry) {
  testing::TempFolder folder;
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  EXPECT_EQ(AutostartEntryPath(), folder.Path() + "/autostart/vocilex.desktop");
  ASSERT_TRUE(SetAutostart(true, "/usr/bin/Vocilex"));
  EXPECT_TRUE(IsAutostartOn("/usr/bin/Vocilex"));
  EXPECT_FALSE(IsAutostartOn("/usr/bin/vocilex"));  // file names are case-sensitive here
  // The entry's text has a single group, so the appended line falls into it and outweighs the
  // matching Exec=.
  testing::WriteWholeFile(AutostartEntryPath(), *AutostartEntryText("/usr/bin/Vocilex") + "Hidden=true\n");
  EXPECT_FALSE(IsAutostartOn("/usr/bin/Vocilex"));
  ASSERT_TRUE(SetAutostart(false, "/usr/bin/Vocilex"));
  EXPECT_TRUE(SetAutostart(false, "/usr/bin/Vocilex"));  // already gone: no error
  unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  // Only the path is asked for here; nothing is written below the real home folder.
  EXPECT_EQ(AutostartEntryPath(), std::string(home) + "/.config/autostart/vocilex.desktop");
}

}  // namespace
}  // namespace vocilex

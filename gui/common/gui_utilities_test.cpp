/*
 * Tests the GUI helpers for message boxes, help pages, file lists, worker threads, error text,
 * text eliding and device names. The fixture's tests put a recording seam or presenter in place of
 * the real boxes and check what the helpers asked for, while the plain tests call their helper
 * directly. The help tests change state of the whole process, namely the help file, VOCILEX_HOME
 * and PATH, so tests must not run side by side in one process. Widgets and fonts need an
 * application object that exists before the tests start.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "gui/common/gui_seam.h"
#include "gui/common/help.h"
#include "gui/common/last_error_text.h"
#include "gui/common/list_files.h"
#include "gui/common/message_boxes.h"
#include "gui/common/own_device_filter.h"
#include "gui/common/word_eliding_delegate.h"
#include "gui/common/worker_thread.h"

namespace vocilex {
namespace {

// Answers every box and records what the program asked for.
class RecordingSeam : public GuiSeam {
 public:
  struct Box {
    WindowHandle owner;
    std::string caption, text;
    unsigned flags;
  };
  // Returns `answer` whatever buttons the flags ask for, so even a box with OK alone can report
  // kIdYes.
  int ShowMessageBox(WindowHandle owner, const std::string& caption, const std::string& text, unsigned flags) override {
    boxes.push_back({owner, caption, text, flags});
    return answer;
  }
  bool OpenUrl(const QUrl& url) override {
    urls.push_back(url);
    // Success keeps the inherited OpenUrlReporting from running its failure callback, so no box
    // about a missing viewer mixes with the recorded ones.
    return true;
  }
  std::vector<Box> boxes;
  std::vector<QUrl> urls;
  int answer = mb::kIdYes;
};

class GuiUtilitiesTest : public ::testing::Test {
 protected:
  // Each test gets a fresh fixture, so the recorded lists start empty.
  void SetUp() override { InstallGuiSeam(&seam_); }
  void TearDown() override {
    InstallGuiSeam(nullptr);
    // This has to come second, because InstallGuiSeam registers a presenter of its own even for
    // nullptr.
    SetMessageBoxPresenter(nullptr);
  }
  RecordingSeam seam_;
};

TEST_F(GuiUtilitiesTest, MessageBoxesCarryTheProductCaptionAndFormatOutsideTextAsArgument) {
  SetErrorBoxOwner(kNoOwnerWindow, "Vocilex");
  // Used as a format, this text would make the formatter look for arguments that were not passed;
  // as an argument it must arrive unchanged.
  const std::string outside = "%s%n 100% sure";
  EXPECT_EQ(VcxMessageBox(42, mb::kYesNo | mb::kIconQuestion, "Delete \"%s\"?", outside.c_str()), mb::kIdYes);
  // The seam's answer comes back as it is: kIdYes, though an information box has no Yes button.
  EXPECT_EQ(VcxInfoBox("%d files", 3), mb::kIdYes);
  ASSERT_EQ(seam_.boxes.size(), 2u);
  EXPECT_EQ(seam_.boxes[0].owner, 42u);
  EXPECT_EQ(seam_.boxes[0].caption, "Vocilex");
  EXPECT_EQ(seam_.boxes[0].text, "Delete \"%s%n 100% sure\"?");
  EXPECT_EQ(seam_.boxes[0].flags, mb::kYesNo | mb::kIconQuestion);
  EXPECT_EQ(seam_.boxes[1].text, "3 files");
  EXPECT_EQ(seam_.boxes[1].flags, mb::kIconInformation);

  // The text has to be longer than kMessageBoxTextBytes for the next check to show the cut.
  const std::string longText(5000, 'x');
  VcxInfoBox("%s", longText.c_str());
  EXPECT_EQ(seam_.boxes.back().text.size(), kMessageBoxTextBytes);

  // The empty caption becomes "Error" here, not the caption set at the start of the test.
  MyError("bad %s", "thing").MessageBox(kNoOwnerWindow, "", mb::kIconError);
  EXPECT_EQ(seam_.boxes.back().caption, "Error") << "MyError's boxes go through the same seam";
}

TEST_F(GuiUtilitiesTest, HelpOpensTheDialogsPageInTheHelpFolder) {
  testing::TempFolder home;
  const std::string pages = home.Path() + "help/vocilex_en/";
  std::filesystem::create_directories(pages);
  for (const char* page : {"index.html", "gui.html", "options.html", "wizard.html"}) {
    testing::WriteWholeFile(pages + page, "<p/>");
  }
  // HelpTarget looks for the pages under GetExeFolder(), which must give the temporary folder, so
  // the variable is set before the first use of that function below.
  setenv("VOCILEX_HOME", home.Path().c_str(), 1);
  // The name alone, and the program folder in front of it as start-up hands it over.
  for (const std::string& helpFile : {std::string("vocilex_en.chm"), GetExeFolder() + ".\\vocilex_en.chm"}) {
    SCOPED_TRACE(helpFile);
    seam_.urls.clear();
    // With the folder in front, HelpFileName strips it and turns ".\vocilex_en.chm" into a system
    // path. Its stem is vocilex_en, the same as for the bare name, so both rounds must find the
    // same pages.
    SetHelpFile(helpFile);
    // Dialog 134 is in the topic table, but its sounds.html was not written above, so six calls
    // give five URLs. It comes last and leaves the indices of the others alone.
    for (int dialog : {103, 107, 135, 136, 999, 134}) HelpShow(kNoOwnerWindow, dialog);
    ASSERT_EQ(seam_.urls.size(), 5u) << "a page that does not exist (134) is not handed over";
    // Comparing the whole URL also shows that a topic without '#' gets no fragment.
    EXPECT_EQ(seam_.urls[0], QUrl::fromLocalFile(QString::fromStdString(pages + "gui.html")));
    EXPECT_EQ(seam_.urls[1].fragment(), "effects");
    EXPECT_EQ(seam_.urls[1].toLocalFile(), QString::fromStdString(pages + "options.html"));
    EXPECT_EQ(seam_.urls[2].toLocalFile(), QString::fromStdString(pages + "wizard.html")) << "the wizard's own page";
    EXPECT_EQ(seam_.urls[2].fragment(), "microphone");
    EXPECT_EQ(seam_.urls[3].fragment(), "playback");
    EXPECT_EQ(seam_.urls[4].toLocalFile(), QString::fromStdString(pages + "index.html")) << "a dialog not in the table";
  }

  seam_.urls.clear();
  for (const std::string& outside : {std::string("..\\..\\etc\\vocilex_en.chm"), std::string("/etc/vocilex_en.chm"),
                                     GetExeFolder() + "../vocilex_en.chm"}) {
    // The stem of each of these names is still vocilex_en, whose pages exist. Only the check for a
    // contained relative name keeps them from opening; in the third, "../vocilex_en.chm" is left
    // once the program folder is stripped.
    SetHelpFile(outside);
    HelpShow(kNoOwnerWindow, 103);
  }
  EXPECT_TRUE(seam_.urls.empty()) << "a help file outside the help folder";
  SetHelpFile(std::string(400, 'h'));
  // The limit counts characters, which equals bytes here because each 'h' takes one.
  EXPECT_EQ(GetHelpFile().size(), 259u);
  unsetenv("VOCILEX_HOME");
}

// Help goes to the desktop's opener; when that is missing or fails, a box names the page's file.
TEST_F(GuiUtilitiesTest, HelpThatNothingOpensNamesThePagesFile) {
  // The program's own desktop seam; only its boxes are recorded.
  InstallGuiSeam(nullptr);
  std::vector<std::string> boxes;
  std::vector<WindowHandle> owners;
  // Set after InstallGuiSeam, which would otherwise replace it. It answers at once, so no modal
  // box holds up the test.
  SetMessageBoxPresenter([&](WindowHandle owner, const std::string&, const std::string& text, unsigned) {
    boxes.push_back(text);
    owners.push_back(owner);
    return mb::kIdOk;
  });
  // The text of the help box is built from a resource string, so the strings must be loaded before
  // a failure is reported.
  LoadResStrings();
  testing::TempFolder home;
  const std::string page = home.Path() + "help/vocilex_en/gui.html";
  std::filesystem::create_directories(home.Path() + "help/vocilex_en");
  testing::WriteWholeFile(page, "<p/>");
  setenv("VOCILEX_HOME", home.Path().c_str(), 1);
  SetHelpFile("vocilex_en.chm");
  const std::string path = std::getenv("PATH");
  const std::string openers = home.Path() + "bin";
  std::filesystem::create_directories(openers);
  // With this folder as the whole search path, an opener installed on the machine cannot be
  // started by accident.
  setenv("PATH", openers.c_str(), 1);
  auto opener = [&](const std::string& script) {
    testing::WriteWholeFile(openers + "/xdg-open", "#!/bin/sh\n" + script);
    // The script must be executable to be found and run as a program.
    std::filesystem::permissions(openers + "/xdg-open", std::filesystem::perms::owner_all);
  };
  // The opener's outcome arrives through the event loop, so waiting without turning it would never
  // end. The final call of done() tells success from a timeout.
  auto turnEventsUntil = [](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
  };

  // An opener that works gets the page and nothing is shown. It writes its note whole before the
  // name appears, so the test never reads a file that the shell has only just created (the test's
  // PATH holds only the stand-in, hence mv's full path).
  opener("echo \"$1\" > \"" + home.Path() + "opening\" && /bin/mv \"" + home.Path() + "opening\" \"" + home.Path() +
         "opened\"\n");
  HelpShow(kNoOwnerWindow, 103);
  // A box shown by mistake for this working opener would become the first entry, with
  // kNoOwnerWindow as its owner, and fail the owners[0] check below.
  EXPECT_TRUE(turnEventsUntil([&] { return std::filesystem::exists(home.Path() + "opened"); }));
  EXPECT_NE(testing::ReadWholeFile(home.Path() + "opened").find("gui.html"), std::string::npos);

  // An opener that fails (no browser on this desktop), and none at all. The box stands over the
  // window help was asked from while that is shown; over the window below it once it has closed
  // meanwhile, and alone once that has gone too.
  QWidget mainWindow;
  mainWindow.show();
  // Qt::Dialog makes this a window of its own while mainWindow stays its parent, so the list of
  // possible owners is the dialog first, then the main window.
  auto* dialog = new QWidget(&mainWindow, Qt::Dialog);
  dialog->show();
  const WindowHandle mainHandle = WindowHandle(mainWindow.winId());
  opener("echo 'no method available for opening' >&2\nexit 3\n");
  HelpShow(WindowHandle(dialog->winId()), 103);
  ASSERT_TRUE(turnEventsUntil([&] { return boxes.size() == 1; }));
  EXPECT_EQ(owners[0], WindowHandle(dialog->winId()));
  HelpShow(WindowHandle(dialog->winId()), 103);
  // The dialog goes before any events are turned, so the failure is reported when its pointer is
  // already null and the search moves on to the main window.
  delete dialog;
  ASSERT_TRUE(turnEventsUntil([&] { return boxes.size() == 2; }));
  EXPECT_EQ(owners[1], mainHandle) << "not over the dialog that closed";
  std::filesystem::remove(openers + "/xdg-open");
  HelpShow(mainHandle, 103);
  // Hidden, not deleted: the window's pointer stays valid, and only the visibility check rules it
  // out.
  mainWindow.hide();
  ASSERT_TRUE(turnEventsUntil([&] { return boxes.size() == 3; }));
  EXPECT_EQ(owners[2], kNoOwnerWindow) << "no window left shown";
  for (const std::string& box : boxes) EXPECT_NE(box.find(page), std::string::npos) << box;

  // Later tests in this process need the real search path again.
  setenv("PATH", path.c_str(), 1);
  unsetenv("VOCILEX_HOME");
}

TEST(ListFiles, MatchesMaskWithAndWithoutPath) {
  testing::TempFolder folder;
  for (const char* name : {"a.wav", "B.WAV", "c.mp3"}) testing::WriteWholeFile(folder.File(name), "x");
  std::filesystem::create_directory(folder.File("group.wav"));
  std::string path = folder.Path();
  // Path() ends in a slash; without it ListFiles has to add the separator itself. The calls below
  // pass the folder with its slash.
  path.pop_back();
  std::vector<std::string> list{"kept"};
  // The result is the size of the list, not the number of matches: "kept" plus a.wav, B.WAV and
  // the folder group.wav make 4. The mask ignores case and takes folders as well.
  EXPECT_EQ(ListFiles(path, "*.wav", list, true), 4);
  // A folder's entries come in no fixed order. Sorting starts after "kept", which shows that new
  // entries are appended; capitals sort before small letters, so B.WAV precedes a.wav.
  std::sort(list.begin() + 1, list.end());
  EXPECT_EQ(list, (std::vector<std::string>{"kept", path + "/B.WAV", path + "/a.wav", path + "/group.wav"}));
  std::vector<std::string> names;
  EXPECT_EQ(ListFiles(folder.Path(), "*.mp3", names, false), 1);
  EXPECT_EQ(names, std::vector<std::string>{"c.mp3"});
  EXPECT_EQ(ListFiles(folder.Path(), "*.ogg", names, false), 0) << "no match: 0, whatever the list held";
  EXPECT_EQ(names, std::vector<std::string>{"c.mp3"}) << "and adds nothing";
  EXPECT_EQ(ListFiles(folder.File("none"), "*", names, false), 0) << "a folder that is not there";
  // A path that is too long is an error, unlike a missing folder, which counts as having no match.
  EXPECT_EQ(ListFiles(std::string(5000, 'd'), "*", names, false), -1);
}

TEST(WorkerThread, StopsThroughItsEvent) {
  WorkerThread record;
  std::atomic<bool> ran{false};
  // The body ends when its wait on the stop event does, so the stop below has to signal that
  // event.
  ASSERT_TRUE(StartThreadWithEvent(record, [&](const wave::WaveEvent& stop) {
    ran = true;
    wave::WaveEvent* events[] = {const_cast<wave::WaveEvent*>(&stop)};
    wave::WaitForAnyEvent(events, 1, -1);
  }));
  EXPECT_TRUE(StopWorkerThread(record, 5000));
  // The successful stop means the thread has ended, so the flag is final here.
  EXPECT_TRUE(ran);
  CloseWorkerThread(record);
  // The closed record counts as stopped even with no time to wait, and it can be used for another
  // thread.
  EXPECT_TRUE(StopWorkerThread(record, 0)) << "no thread";

  // This body never looks at its event. Whether it ends before or after the stop call, the answer
  // must be true.
  ASSERT_TRUE(StartThreadWithEvent(record, [](const wave::WaveEvent&) {}));
  EXPECT_TRUE(StopWorkerThread(record, 5000)) << "a thread that has already ended";
  CloseWorkerThread(record);

  std::atomic<bool> release{false};
  ASSERT_TRUE(StartThreadWithEvent(record, [&](const wave::WaveEvent&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }));
  // After a failed stop the thread still runs and uses `release`, so it must be let go and stopped
  // again before the record is closed and the variable goes out of scope.
  EXPECT_FALSE(StopWorkerThread(record, 20)) << "a thread that ignores its stop event";
  release = true;
  EXPECT_TRUE(StopWorkerThread(record, 5000));
  CloseWorkerThread(record);
}

TEST(LastErrorText, KeepsTheLastText) {
  SetLastErrorText("copy failed");
  EXPECT_EQ(GetLastErrorText(), "copy failed");
  // An empty text replaces the old one and is not taken as "no change".
  SetLastErrorText("");
  EXPECT_EQ(GetLastErrorText(), "");
}

// Rows of one kind that differ in a number or a sign stay apart however narrow the column, as
// long as it has room for a few letters of each word; a text that fits is shown whole.
TEST(ElideLongestWordsFirst, KeepsNumbersAndSignsWhileItCuts) {
  // Fonts differ between machines, so every width below is derived from these metrics instead of
  // being a fixed pixel count.
  const QFontMetrics metrics(QApplication::font());
  const std::vector<std::vector<QString>> kinds = {
      {"Background 1 Volume +", "Background 1 Volume -", "Background 2 Volume +", "Background 3 Volume -"},
      {QString::fromUtf8("Hintergrund 1 Lautstärke +"), QString::fromUtf8("Hintergrund 2 Lautstärke +"),
       QString::fromUtf8("Hintergrund 3 Lautstärke +"), QString::fromUtf8("Hintergrund 3 Lautstärke -")},
      {"Very long voice effect name 1", "Very long voice effect name 2", "Very long voice effect name 10"},
  };
  for (const auto& kind : kinds) {
    const int whole = metrics.horizontalAdvance(kind.back());
    // The exact width is the edge case: a text that just fits must not be cut.
    EXPECT_EQ(ElideLongestWordsFirst(kind.back(), metrics, whole), kind.back());
    // Down to about three letters and an ellipsis per word.
    const int least = metrics.horizontalAdvance(QString(kind.front().size(), QLatin1Char('m'))) / 2;
    // Starts one pixel below the full width of the kind's last text, so that text has to be cut
    // from the first round on.
    for (int width = whole - 1; width >= least; width -= 3) {
      std::set<QString> shown;
      for (const QString& text : kind) {
        const QString cut = ElideLongestWordsFirst(text, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(cut), width) << cut.toStdString();
        shown.insert(cut);
      }
      // The set merges equal strings, so a smaller count means that two texts of the kind were cut
      // to the same one.
      EXPECT_EQ(shown.size(), kind.size()) << kind.front().toStdString() << " at " << width << " px";
    }
  }
}

TEST(OwnDeviceFilter, KeepsOnlyTheUsersDevicesInOrder) {
  // The product's name is matched anywhere in a device name and in any case, as in "monitor of
  // vocilex_output"; one entry goes because of a different name.
  std::vector<std::string> names = {
      "Built-in Audio Analog Stereo", "Vocilex Microphone", "USB Headset", "Vocilex Output",
      "monitor of vocilex_output",    "Old RIVETONE card",  "HDMI"};
  // The list is changed in place, and the devices that stay keep their order.
  RemoveOwnVirtualDevices(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Built-in Audio Analog Stereo", "USB Headset", "HDMI"}));
  std::vector<std::string> empty;
  RemoveOwnVirtualDevices(empty);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace vocilex

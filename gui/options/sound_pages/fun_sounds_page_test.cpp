// The fun sounds page in the options sheet, on the offscreen platform beside the private
// sound server: the group tree and used list from a fixture folder and config.ini, what each
// command leaves in config.ini and emoticsounds/, and the preview on the test speaker.
#include "gui/options/sound_pages/fun_sounds_page.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "gui/options/sound_pages/testing/sound_page_fixture.h"

namespace vocilex {
namespace {

using testing::ReadWholeFile;
using testing::ToneWav;
using testing::WriteWholeFile;
namespace fs = std::filesystem;

// Two uses share Dog.wav, so deleting that file must remove two slots at once. clip.ogg has a type
// the page does not know and must survive loading and saving unchanged.
constexpr char kFixtureConfig[] =
    "[sys]\nwizard=1\n"
    "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n"
    "[monitors]\nmonitorOn=1\ntestVolEmotic=100\n"
    "[emotics]\nnum=4\n"
    "file_0=Animals\\Dog.wav\nname_0=Dog\n"
    "file_1=Animals\\Dog.wav\nname_1=Woof\n"
    "file_2=Horn.wav\nname_2=Horn\n"
    "file_3=clip.ogg\nname_3=Weird\n";

// Each test starts with this folder and configuration. They are written in the constructor because
// the page reads both when Open shows it.
class FunSoundsPageTest : public testing::SoundPageTest {
 protected:
  FunSoundsPageTest() {
    WriteConfig(kFixtureConfig);
    // Birds and Empty hold no sounds; they check that groups without content are shown as well.
    fs::create_directories(Sound("Animals/Birds"));
    fs::create_directories(Sound("Empty"));
    WriteWholeFile(Sound("Animals/Dog.wav"), dog_);
    WriteWholeFile(Sound("Animals/Cat.wav"), ToneWav(330.0, 4410));
    WriteWholeFile(Sound("Horn.wav"), ToneWav(550.0, 44100));
    // Three names that must not appear in the tree: one with the path separator of the stored
    // names, one with a line break, and one with a byte that is not valid UTF-8.
    for (const char* hostile : {"odd\\name.wav", "line\nbreak.wav", "bad\xff.wav"}) {
      WriteWholeFile(Sound(hostile), ToneWav(330.0, 4410));
    }
    // The hex escape ends before the "g", which is no hex digit, so the name holds one control
    // character followed by "group".
    fs::create_directories(Sound("bad\x01group"));
    WriteWholeFile(Sound("notes.txt"), "not a sound");
    outside_ = home_.File("outside/");
    fs::create_directories(outside_);
  }

  // Shows a new sheet with this page and points page_ at it, so a test can open the page several
  // times with different limits.
  void Open(int maxFunSounds = -1) {
    OpenSheet([this, maxFunSounds](COptionsSheet& sheet) { return page_ = new CPgEmotics(sheet, maxFunSounds); });
  }

  // Takes paths with "/" as the disk does, while SelectInTree and config.ini separate groups with
  // a backslash.
  static std::string Sound(const std::string& relative) { return GetEmoticSoundsFolder() + relative; }

  QTreeWidget* Tree() { return Child<QTreeWidget>("availableSounds"); }
  QTreeWidget* Used() { return Child<QTreeWidget>("usedSounds"); }

  // "Animals(Birds(),Cat,Dog),Horn": groups with their content in parentheses.
  std::string TreeText(QTreeWidgetItem* parent = nullptr) {
    if (parent == nullptr) parent = Tree()->invisibleRootItem();
    std::string text;
    for (int i = 0; i < parent->childCount(); ++i) {
      QTreeWidgetItem* item = parent->child(i);
      text += (i ? "," : "") + item->text(0).toStdString();
      // The parentheses appear even without content, so an empty group "Birds()" cannot be
      // mistaken for a sound "Birds".
      if (item->data(0, Qt::UserRole).toInt() == kFunSoundGroup) text += "(" + TreeText(item) + ")";
    }
    return text;
  }
  // Selects the tree item at a "\\"-separated path.
  QTreeWidgetItem* SelectInTree(const std::string& path) {
    QTreeWidgetItem* item = Tree()->invisibleRootItem();
    size_t start = 0;
    // For "Animals\Cat" the first round takes characters 0 to 6 and sets start to 8. The second
    // finds no separator, so end becomes the length 11, and start becomes 12, which ends the loop.
    while (item != nullptr && start <= path.size()) {
      const size_t end = std::min(path.find('\\', start), path.size());
      const QString part = QString::fromStdString(path.substr(start, end - start));
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == part) next = item->child(i);
      }
      item = next;
      start = end + 1;
    }
    // A missing item fails the test but does not stop it, and the selection then stays as it was.
    EXPECT_NE(item, nullptr) << path;
    if (item != nullptr) Tree()->setCurrentItem(item);
    return item;
  }
  // "name=file" of each used row.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < Used()->topLevelItemCount(); ++i) {
      rows.push_back(Used()->topLevelItem(i)->text(0).toStdString() + "=" +
                     Used()->topLevelItem(i)->text(1).toStdString());
    }
    return rows;
  }
  // Same form as Rows(), but from a record, where the file has its extension:
  // "Dog=Animals\Dog.wav" here against "Dog=Animals\Dog" there.
  static std::vector<std::string> Names(const std::vector<FunSound>& sounds) {
    std::vector<std::string> names;
    for (const FunSound& sound : sounds) names.push_back(sound.name + "=" + sound.file);
    return names;
  }

  // Member initializers run before the constructor's body, so the constructor can already write
  // this content to Dog.wav. Later checks compare the file with it.
  const std::string dog_ = ToneWav(440.0, 4410);
  std::string outside_;
  CPgEmotics* page_ = nullptr;
};

TEST_F(FunSoundsPageTest, ShowsTheGroupTreeAndTheUsedSoundsOfTheConfiguration) {
  Open();
  // Files that are no sounds, and names the stored paths could not address, stay out.
  EXPECT_EQ(TreeText(), "Animals(Birds(),Cat,Dog),Empty(),Horn");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Dog=Animals\\Dog", "Woof=Animals\\Dog", "Horn=Horn", "Weird=clip.ogg"}));
  // One message covers the unknown type, and its text gives the file first and the name in
  // parentheses.
  ASSERT_EQ(seam_.texts.size(), 1u);
  EXPECT_NE(seam_.texts[0].find("clip.ogg (Weird)\n"), std::string::npos) << seam_.texts[0];
  EXPECT_FALSE(Child<QPushButton>("test")->isEnabled());
  EXPECT_FALSE(Child<QPushButton>("take")->isEnabled());

  // The unknown file is saved back as it was.
  page_->SaveUsedList();
  // The rows dropped the extensions, so equality here shows that saving puts them back for the
  // known types and adds none to clip.ogg.
  EXPECT_EQ(Names(sheet_->WorkingConfig().funSounds), Names(Stored().funSounds));
}

TEST_F(FunSoundsPageTest, TakeAppendsInsertsOrOverwritesWithinTheMainWindowsSlots) {
  struct Case {
    int maxFunSounds;
    int selectedRow;
    std::vector<std::string> rows;
    bool full;  // the "all slots occupied" message
  };
  // The four cases are appending, inserting, overwriting in a full list, and refusing when the
  // list is full and no row is selected.
  const Case cases[] = {
      {-1, -1, {"Dog=Animals\\Dog", "Woof=Animals\\Dog", "Horn=Horn", "Weird=clip.ogg", "Cat=Animals\\Cat"}, false},
      {-1, 1, {"Dog=Animals\\Dog", "Cat=Animals\\Cat", "Woof=Animals\\Dog", "Horn=Horn", "Weird=clip.ogg"}, false},
      // More sounds than slots: all are shown and kept, the last one past the slots.
      {3, 2, {"Dog=Animals\\Dog", "Woof=Animals\\Dog", "Cat=Animals\\Cat", "Weird=clip.ogg"}, false},
      {3, -1, {"Dog=Animals\\Dog", "Woof=Animals\\Dog", "Horn=Horn", "Weird=clip.ogg"}, true},
  };
  // No round presses Apply, so config.ini keeps its four sounds and each Open starts from the same
  // list.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.maxFunSounds << " " << c.selectedRow);
    Open(c.maxFunSounds);
    // Opening already reported clip.ogg; clearing leaves just what the take command shows.
    seam_.texts.clear();
    if (c.selectedRow >= 0) Used()->setCurrentItem(Used()->topLevelItem(c.selectedRow));
    SelectInTree("Animals\\Cat");
    Click("take");
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(seam_.Shown("All Fun Sound Slots occupied."), c.full);
    if (!c.full) {
      const std::vector<FunSound>& working = sheet_->WorkingConfig().funSounds;
      ASSERT_EQ(working.size(), c.rows.size());
      // Inserting and overwriting both put the sound at the selected row, appending puts it last.
      // The working record must hold it with its extension.
      EXPECT_EQ(Names(working)[c.selectedRow < 0 ? working.size() - 1 : c.selectedRow], "Cat=Animals\\Cat.wav");
    }
  }
  // A group cannot be taken.
  SelectInTree("Animals");
  EXPECT_FALSE(Child<QPushButton>("take")->isEnabled());
}

TEST_F(FunSoundsPageTest, RenamingAndRemovingUsedRowsWaitForApply) {
  Open();
  // setText raises the same itemChanged signal as a rename by the user, so the working record
  // follows at once.
  Used()->topLevelItem(2)->setText(0, "Loud horn");
  EXPECT_EQ(sheet_->WorkingConfig().funSounds[2].name, "Loud horn");
  Used()->setCurrentItem(Used()->topLevelItem(0));
  Click("deleteUsed");
  // Still four: the removed row is missing from the working record, but nothing is stored before
  // Apply.
  EXPECT_EQ(Stored().funSounds.size(), 4u);
  sheet_->ApplyButton()->click();
  EXPECT_EQ(Names(Stored().funSounds),
            (std::vector<std::string>{"Woof=Animals\\Dog.wav", "Loud horn=Horn.wav", "Weird=clip.ogg"}));
}

TEST_F(FunSoundsPageTest, DeletingASoundFileRemovesEveryUseAtOnceWithOrWithoutTheService) {
  struct Case {
    bool serviceRunning;
    int answer;
    bool removeBehindThePage;
    bool deleted;
  };
  // In turn: deleted without the service, deleted with it, declined by the user, and failed
  // because the file had already vanished.
  const Case cases[] = {
      {false, mb::kIdYes, false, true},
      {true, mb::kIdYes, false, true},
      {false, mb::kIdNo, false, false},
      {false, mb::kIdYes, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.serviceRunning << " " << c.answer << " " << c.removeBehindThePage);
    // An earlier round may have removed Dog.wav and its uses, so both are put back before the page
    // opens.
    WriteConfig(kFixtureConfig);
    WriteWholeFile(Sound("Animals/Dog.wav"), dog_);
    // Lives for one round, so the next one starts without a running service unless it asks for it.
    std::unique_ptr<testing::RecordingService> service;
    if (c.serviceRunning) service = std::make_unique<testing::RecordingService>();
    Open();
    SelectInTree("Animals\\Dog");
    // Removed after the tree was filled and the item selected, so the page still believes that the
    // file exists.
    if (c.removeBehindThePage) fs::remove(Sound("Animals/Dog.wav"));
    seam_.texts.clear();
    seam_.answer = c.answer;
    Click("deleteAvailable");

    ASSERT_GE(seam_.texts.size(), 1u);
    EXPECT_EQ(seam_.texts[0], "Do you really want to delete \"Animals\\Dog.wav\"?");
    EXPECT_EQ(seam_.Shown("File: \""), c.removeBehindThePage);
    const std::vector<std::string> kept{"Horn=Horn.wav", "Weird=clip.ogg"};
    const std::vector<std::string> all{"Dog=Animals\\Dog.wav", "Woof=Animals\\Dog.wav", "Horn=Horn.wav",
                                       "Weird=clip.ogg"};
    // Stored file, saved record and working record must agree, since the deletion does not wait
    // for Apply.
    EXPECT_EQ(Names(Stored().funSounds), c.deleted ? kept : all);
    EXPECT_EQ(Names(sheet_->SavedConfig().funSounds), c.deleted ? kept : all);
    EXPECT_EQ(Names(sheet_->WorkingConfig().funSounds), c.deleted ? kept : all);
    EXPECT_EQ(Rows().size(), c.deleted ? 2u : 4u);
    // After a failed delete the item stays in the tree, even where the file is gone.
    EXPECT_EQ(TreeText(), c.deleted ? "Animals(Birds(),Cat),Empty(),Horn" : "Animals(Birds(),Cat,Dog),Empty(),Horn");
    if (service) {
      // Dog.wav fills two slots, yet a single reload is expected for both.
      EXPECT_EQ(service->CountOf("SrvUpdate"), 1) << "the service reloads the changed configuration";
    }
  }
}

TEST_F(FunSoundsPageTest, ANewGroupIsNamedInTheUsersLanguage) {
  SetStringLanguage(StringLanguage::German);
  Open();
  SelectInTree("Animals\\Cat");
  Click("newGroup");
  EXPECT_EQ(Tree()->currentItem()->text(0), "Neuer Ordner");
  // The language applies to the whole process, so it is set back for the tests that follow.
  SetStringLanguage(StringLanguage::English);
}

TEST_F(FunSoundsPageTest, NewGroupsGetAFolderOnlyUnderAnAcceptableName) {
  Open();
  struct Case {
    const char* name;
    bool created;
  };
  // Separators, the parent folder and a control character are refused with a message. The empty
  // name drops the group silently, as Escape does.
  const Case cases[] = {{"Farm", true},  {"a/b", false},       {"..", false},
                        {"x\\y", false}, {"tab\tname", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam_.texts.clear();
    SelectInTree("Animals\\Cat");
    Click("newGroup");
    QTreeWidgetItem* item = Tree()->currentItem();
    ASSERT_EQ(item->text(0), "New Folder");
    // Calls the handler directly while the editor is open, which tests the names without depending
    // on key events.
    page_->OnGroupLabelEdited(item, QString::fromUtf8(c.name));
    EXPECT_EQ(seam_.texts.size(), c.created || *c.name == '\0' ? 0u : 1u);
  }
  EXPECT_TRUE(fs::is_directory(Sound("Animals/Farm")));
  EXPECT_EQ(TreeText(), "Animals(Birds(),Cat,Dog,Farm()),Empty(),Horn");
  EXPECT_FALSE(fs::exists(Sound("a"))) << "nothing was made outside the group";
  // The four entries are Birds, Cat.wav, Dog.wav and the new Farm, so none of the refused names
  // left anything behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Sound("Animals")), {}), 4);

  // Through the editor: Enter keeps the name, Escape drops the group.
  for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
    // With neither a selection nor a current item, the new group goes to the top level instead of
    // into Animals.
    Tree()->clearSelection();
    Tree()->setCurrentItem(nullptr);
    Click("newGroup");
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : Tree()->findChildren<QLineEdit*>()) {
      // An editor from an earlier edit may still exist as a hidden child until its deletion is
      // processed, so the visible one is taken.
      if (open->isVisible()) editor = open;
    }
    ASSERT_NE(editor, nullptr);
    editor->setText(key == Qt::Key_Return ? "Cars" : "Boats");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(editor, &press);
    // The delegate handles Enter through the event queue, so the name is committed only once
    // events have run.
    testing::TurnEvents(20);
  }
  EXPECT_TRUE(fs::is_directory(Sound("Cars")));
  EXPECT_FALSE(fs::exists(Sound("Boats")));
  // Cars comes after Horn because a new group is appended; names are sorted just when the tree is
  // filled from disk.
  EXPECT_EQ(TreeText(), "Animals(Birds(),Cat,Dog,Farm()),Empty(),Horn,Cars()");
}

TEST_F(FunSoundsPageTest, OnlyEmptyGroupsAreDeleted) {
  Open();
  // Yes is the prepared answer throughout, so Animals survives because of its content and not
  // because a question was declined.
  seam_.answer = mb::kIdYes;
  SelectInTree("Animals");
  Click("deleteAvailable");
  EXPECT_TRUE(seam_.Shown("Cannot delete group \"Animals\""));
  EXPECT_TRUE(fs::exists(Sound("Animals")));
  SelectInTree("Animals\\Birds");
  Click("deleteAvailable");
  EXPECT_TRUE(seam_.Shown("Do you really want to delete the group \"Animals\\Birds\"?"));
  EXPECT_FALSE(fs::exists(Sound("Animals/Birds")));
  EXPECT_EQ(TreeText(), "Animals(Cat,Dog),Empty(),Horn");
}

TEST_F(FunSoundsPageTest, ImportCopiesIntoTheGroupAndReplacesOnlyAfterYesWithoutLosingTheOldFile) {
  const std::string newDog = ToneWav(880.0, 4410);
  WriteWholeFile(outside_ + "Dog.wav", newDog);
  WriteWholeFile(outside_ + "Moo.wav", ToneWav(220.0, 4410));
  // Starts like a WAV file but holds no sound, so the import must fail after the user has agreed
  // to replace Cat.wav.
  WriteWholeFile(outside_ + "Cat.wav", "RIFF....WAVE");
  const std::vector<std::string> allUses{"Dog=Animals\\Dog.wav", "Woof=Animals\\Dog.wav", "Horn=Horn.wav",
                                         "Weird=clip.ogg"};
  struct Case {
    std::string source;
    int answer;
    size_t boxes;
    bool dogReplaced;
    bool dogUsesLeft;
  };
  // The boxes tell the paths apart: none for a new file, one for the question, none when the
  // source is the folder's own file, since that is refused before asking, and two when an error
  // follows the question.
  const Case cases[] = {
      {outside_ + "Moo.wav", mb::kIdYes, 0, false, true},     {outside_ + "Dog.wav", mb::kIdNo, 1, false, true},
      {Sound("Animals/Dog.wav"), mb::kIdYes, 0, false, true}, {outside_ + "Cat.wav", mb::kIdYes, 2, false, true},
      {outside_ + "Dog.wav", mb::kIdYes, 1, true, false},
  };
  Open();
  // The page is opened once and the rounds build on each other. Replacing Dog.wav comes last
  // because it changes the file and drops its two uses.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    seam_.texts.clear();
    seam_.answer = c.answer;
    seam_.fileAnswers = {c.source};
    SelectInTree("Animals\\Cat");
    Click("import");
    EXPECT_EQ(seam_.texts.size(), c.boxes);
    EXPECT_EQ(ReadWholeFile(Sound("Animals/Dog.wav")), c.dogReplaced ? newDog : dog_);
    // Replacing the file removes both uses of Dog.wav from config.ini at once, which takes the
    // four stored sounds down to two.
    EXPECT_EQ(Stored().funSounds.size(), c.dogUsesLeft ? 4u : 2u);
  }
  EXPECT_TRUE(fs::exists(Sound("Animals/Moo.wav")));
  EXPECT_NE(ReadWholeFile(Sound("Animals/Cat.wav")), "RIFF....WAVE");
  EXPECT_EQ(TreeText(), "Animals(Birds(),Cat,Dog,Moo),Empty(),Horn") << "a replaced sound keeps its one item";
  // The four entries are Birds, Cat.wav, Dog.wav and Moo.wav.
  EXPECT_EQ(std::distance(fs::directory_iterator(Sound("Animals")), {}), 4) << "no temporary file is left behind";

  // Nothing selected: into the top folder.
  Tree()->clearSelection();
  seam_.fileAnswers = {outside_ + "Moo.wav"};
  Click("import");
  EXPECT_TRUE(fs::exists(Sound("Moo.wav")));
}

TEST_F(FunSoundsPageTest, AFullOrReadOnlyFolderLosesNeitherTheSoundNorItsUses) {
  // A small file system of its own over the group; skipped where mounting is not allowed.
  const std::string group = Sound("Animals");
  // The group is emptied and made anew, as it will serve as the mount point. Its files would be
  // hidden below the mount anyway.
  fs::remove_all(group);
  fs::create_directories(group);
  if (::mount("tmpfs", group.c_str(), "tmpfs", 0, "size=16k,mode=0755") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here";
  }
  // Declared after the mount has succeeded, so it undoes just that one, and does so also when a
  // failed ASSERT leaves the test early. MNT_DETACH works even while the folder is in use.
  struct Unmount {
    std::string folder;
    ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
  } unmount{group};
  // Written after the mount, so that it lies on the small file system; before it, the file would
  // be hidden.
  WriteWholeFile(Sound("Animals/Dog.wav"), dog_);
  WriteWholeFile(outside_ + "Dog.wav", ToneWav(880.0, 44100));  // larger than the disk
  Open();
  seam_.answer = mb::kIdYes;

  seam_.fileAnswers = {outside_ + "Dog.wav"};
  SelectInTree("Animals\\Dog");
  Click("import");
  EXPECT_TRUE(seam_.Shown("Error copying sound"));
  // The old sound must come through whole although the user agreed to replace it and the copy ran
  // out of room.
  EXPECT_EQ(ReadWholeFile(Sound("Animals/Dog.wav")), dog_);
  EXPECT_EQ(std::distance(fs::directory_iterator(group), {}), 1) << "no temporary file is left behind";

  // A read-only mount refuses the deletion to root as well, which plain folder permissions would
  // not, and mounting normally needs root.
  ASSERT_EQ(::mount("tmpfs", group.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16k"), 0);
  seam_.texts.clear();
  SelectInTree("Animals\\Dog");
  Click("deleteAvailable");
  EXPECT_TRUE(seam_.Shown("Error deleting Fun Sound."));
  EXPECT_EQ(ReadWholeFile(Sound("Animals/Dog.wav")), dog_);
  // The file is still there, so its uses must be too: in config.ini, in the rows and, below, in
  // the tree.
  EXPECT_EQ(Stored().funSounds.size(), 4u);
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_EQ(TreeText(), "Animals(Dog),Empty(),Horn");
}

TEST_F(FunSoundsPageTest, TestPlaysTheFocusedRowOnTheTestSpeakerWithTheMonitorOffUntilItEnds) {
  Open();
  testing::RecordingService service;
  QPushButton* test = Child<QPushButton>("test");
  Used()->setCurrentItem(Used()->topLevelItem(2));
  ASSERT_TRUE(test->isEnabled());
  // Drops the calls made so far, so that the check below sees just those of the preview.
  service.ClearCalls();
  // The second function tells when the preview is over: the button reads "Test" again.
  const double heard = testing::MeasurePreview([&] { test->click(); }, [&] { return test->text() == "Test"; });
  // Row 2 is Horn.wav at 550 Hz. The tolerance of 15 keeps it well apart from the 440 Hz of
  // Dog.wav and the 330 Hz of Cat.wav.
  EXPECT_NEAR(heard, 550.0, 15.0);
  // The monitor goes off for the preview and must come back on after it, once each and in this
  // order.
  EXPECT_EQ(testing::MonitorCalls(service), (std::vector<std::string>{"MonitorSet(false)", "MonitorSet(true)"}));

  // Choosing another row stops the preview.
  test->click();
  EXPECT_EQ(test->text(), "Stop");
  // The change of selection alone has to stop the sound and reset the button, without another
  // click.
  Used()->setCurrentItem(Used()->topLevelItem(0));
  EXPECT_EQ(test->text(), "Test");

  seam_.texts.clear();
  // Row 3 is clip.ogg, for which the folder has no file, so the preview cannot start and the
  // button must not stay at "Stop".
  Used()->setCurrentItem(Used()->topLevelItem(3));
  test->click();
  EXPECT_EQ(test->text(), "Test");
  ASSERT_EQ(seam_.texts.size(), 1u);
  // rfind with position 0 can match at the start alone, so this checks that the message begins
  // with the text.
  EXPECT_EQ(seam_.texts[0].rfind("Error loading sound: ", 0), 0u) << seam_.texts[0];
}

}  // namespace
}  // namespace vocilex

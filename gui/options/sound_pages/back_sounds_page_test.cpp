// The background sounds page in the options sheet, on the offscreen platform beside the
// private sound server: what it shows from a fixture config.ini, what each command leaves in
// config.ini and backsounds/, and its preview on the test speaker.
#include "gui/options/sound_pages/back_sounds_page.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <filesystem>

#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "gui/options/sound_pages/testing/sound_page_fixture.h"

namespace vocilex {
namespace {

using testing::ReadWholeFile;
using testing::ToneWav;
using testing::WriteWholeFile;

// rain.wav is in the first and third slot with another sound between them, so a test can see that
// deleting it empties both and spares the middle one. The volumes differ so that a reset to 100
// can be noticed in the slots that had less.
constexpr char kFixtureConfig[] =
    "[sys]\nwizard=1\n"
    "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n"
    "[monitors]\nmonitorOn=1\ntestVolBack=100\n"
    "[sound_0]\nfile=rain.wav\ndescr=Rain\nvolume=80\n"
    "[sound_1]\nfile=cafe.mp3\ndescr=Cafe\nvolume=100\n"
    "[sound_2]\nfile=rain.wav\ndescr=More rain\nvolume=50\n";

class BackSoundsPageTest : public testing::SoundPageTest {
 protected:
  // The configuration and the files have to be there before the sheet opens, because the page
  // reads them when it is initialised.
  BackSoundsPageTest() {
    WriteConfig(kFixtureConfig);
    WriteWholeFile(Sound("rain.wav"), rain_);
    WriteWholeFile(Sound("rain.mp3"), "not decoded by these tests");
    WriteWholeFile(Sound("cafe.mp3"), "not decoded by these tests");
    WriteWholeFile(Sound("wind.wav"), ToneWav(660.0, 44100));
    // Names config.ini could not hold or give back: a line break, "\\", bytes that are no UTF-8.
    for (const char* hostile : {"new\nline.wav", "odd\\name.wav", "bad\xff.wav"}) {
      WriteWholeFile(Sound(hostile), rain_);
    }
    // The page is kept in page_ as well, so that a test can call ImportSound on it directly.
    // Opening another sheet sets the pointer anew.
    OpenSheet([this](COptionsSheet& sheet) { return page_ = new CPgBackSounds(sheet); });
  }

  static std::string Sound(const std::string& name) { return GetBackSoundsFolder() + name; }

  QListWidget* List() { return Child<QListWidget>("availableSounds"); }
  // Selects the item with this name and extension.
  void Select(const std::string& name, const std::string& extension) {
    for (int i = 0; i < List()->count(); ++i) {
      QListWidgetItem* item = List()->item(i);
      // The tag 1 stands for WAV, and anything else is taken as MP3, which is enough for the files
      // used here. The name alone would not do: for "rain" and ".mp3" the WAV item of the same
      // text has to be passed over.
      const bool wav = item->data(Qt::UserRole).toInt() == 1;
      if (item->text().toStdString() == name && (wav ? ".wav" : ".mp3") == extension) {
        List()->setCurrentItem(item);
        return;
      }
    }
    ADD_FAILURE() << "no item " << name << extension;
  }
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    for (int i = 0; i < List()->count(); ++i) items.push_back(List()->item(i)->text().toStdString());
    return items;
  }
  // Slots count from 1 here, as in the controls' object names, but from 0 in the records:
  // SlotFile(3) shows backSounds[2].
  std::string SlotFile(int slot) {
    return Child<QLabel>(("slotFile" + std::to_string(slot)).c_str())->text().toStdString();
  }

  // Members are initialised before the constructor's body runs, so the sound is ready when the
  // body writes it. It is kept so that later file contents can be compared with it byte for byte.
  const std::string rain_ = ToneWav(440.0, 4410);
  CPgBackSounds* page_ = nullptr;
};

TEST_F(BackSoundsPageTest, ShowsTheFolderAndTheSlotsOfTheConfiguration) {
  // A WAV and an MP3 of one name are two items, each with its own format; hostile names stay out.
  EXPECT_EQ(Items(), (std::vector<std::string>{"cafe", "rain", "rain", "wind"}));
  EXPECT_EQ(SlotFile(1), "rain");
  EXPECT_EQ(SlotFile(2), "cafe");
  EXPECT_EQ(Child<QLineEdit>("slotDescription3")->text(), "More rain");
  EXPECT_FALSE(Child<QWidget>("previewLevel")->isVisible());

  // The preview level is written at once, Apply or not.
  Child<QSlider>("previewLevel")->setValue(40);
  // One move of the slider has to reach the configuration file, the saved record and the stream.
  EXPECT_EQ(Stored().testVolBack, 40);
  EXPECT_EQ(sheet_->SavedConfig().testVolBack, 40);
  EXPECT_EQ(sheet_->Stream().Volume(), 40);
}

TEST_F(BackSoundsPageTest, TakingASoundFillsTheSlotAndApplySavesIt) {
  Select("wind", ".wav");
  Click("take3");
  EXPECT_EQ(SlotFile(3), "wind");
  EXPECT_EQ(Child<QLineEdit>("slotDescription3")->text(), "wind");
  const BackSound taken = sheet_->WorkingConfig().backSounds[2];
  EXPECT_EQ(taken.file, "wind.wav");
  // The third slot had volume 50 in the configuration, so 100 shows that taking a sound does not
  // inherit the old volume.
  EXPECT_EQ(taken.volume, 100);
  EXPECT_EQ(Stored().backSounds[2].file, "rain.wav") << "nothing is written before Apply";

  // Emits the signal that typing would, without changing the field's own text, which stays "wind".
  // The stored "Windy" can therefore only have come through the page's handler.
  Child<QLineEdit>("slotDescription3")->textEdited("Windy");
  sheet_->ApplyButton()->click();
  const BackSound stored = Stored().backSounds[2];
  EXPECT_EQ(stored.file, "wind.wav");
  EXPECT_EQ(stored.descr, "Windy");
  EXPECT_EQ(stored.volume, 100);
}

TEST_F(BackSoundsPageTest, DeletingASoundEmptiesItsSlotsInBothRecordsAtOnce) {
  struct Case {
    const char* name;
    const char* extension;
    int answer;
    bool removeBehindThePage;  // the file is gone before the page deletes it
    std::vector<std::string> slotsAfter;
    bool fileLeft;
  };
  // Deleting rain.mp3 leaves the slots alone, as they hold rain.wav. So do the answer no and a
  // delete that fails because the file is already gone. Only the last case deletes rain.wav itself
  // and empties the first and third slot.
  const Case cases[] = {
      {"rain", ".mp3", mb::kIdYes, false, {"rain.wav", "cafe.mp3", "rain.wav"}, false},
      {"rain", ".wav", mb::kIdNo, false, {"rain.wav", "cafe.mp3", "rain.wav"}, true},
      {"rain", ".wav", mb::kIdYes, true, {"rain.wav", "cafe.mp3", "rain.wav"}, false},
      {"rain", ".wav", mb::kIdYes, false, {"", "cafe.mp3", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.extension);
    // Configuration, files and sheet are set up again for each case, so no case depends on what
    // the one before it deleted.
    WriteConfig(kFixtureConfig);
    WriteWholeFile(Sound("rain.wav"), rain_);
    WriteWholeFile(Sound("rain.mp3"), "mp3");
    OpenSheet([this](COptionsSheet& sheet) { return page_ = new CPgBackSounds(sheet); });
    Select(c.name, c.extension);
    // Happens after the selection, while the list still shows the item, so the page goes on to a
    // delete that fails.
    if (c.removeBehindThePage) std::filesystem::remove(Sound(std::string(c.name) + c.extension));
    seam_.texts.clear();
    seam_.answer = c.answer;
    Click("delete");

    // At least one, not exactly one: the failing delete shows its error after the question.
    ASSERT_GE(seam_.texts.size(), 1u);
    EXPECT_EQ(seam_.texts[0], "Do you really want to delete \"rain\"?");
    EXPECT_EQ(seam_.Shown("File: \""), c.removeBehindThePage) << "a failing delete says which file";
    EXPECT_EQ(std::filesystem::exists(Sound(std::string(c.name) + c.extension)), c.fileLeft);
    const IniConfig stored = Stored();
    for (int slot = 0; slot < kBackSoundSlots; ++slot) {
      EXPECT_EQ(stored.backSounds[slot].file, c.slotsAfter[slot]) << slot;
      EXPECT_EQ(sheet_->WorkingConfig().backSounds[slot].file, c.slotsAfter[slot]) << slot;
      EXPECT_EQ(sheet_->SavedConfig().backSounds[slot].file, c.slotsAfter[slot]) << slot;
    }
    EXPECT_EQ(SlotFile(1), c.slotsAfter[0].empty() ? "" : "rain");
  }
}

TEST_F(BackSoundsPageTest, ImportCopiesReplacesOnlyAfterYesAndNeverLosesTheOldFile) {
  const std::string outside = home_.File("outside/");
  std::filesystem::create_directories(outside);
  const std::string newRain = ToneWav(880.0, 4410);
  // Differs from the fixture's rain.wav in pitch, so comparing the contents tells which of the two
  // is in the folder.
  WriteWholeFile(outside + "rain.wav", newRain);
  WriteWholeFile(outside + "storm.wav", ToneWav(220.0, 4410));
  WriteWholeFile(outside + "broken.wav", "RIFF....WAVE");
  WriteWholeFile(home_.File("outside/rain.mp3"), "RIFF....WAVE");
  WriteWholeFile(outside + "line\nbreak.wav", ToneWav(220.0, 4410));

  struct Case {
    std::string source;
    int answer;
    size_t boxes;
    std::string rainAfter;   // content of backsounds/rain.wav afterwards
    std::string slot0After;  // config.ini's slot 1 afterwards
    std::string newFile;     // a file that must now be in backsounds/ ("" for none)
  };
  // A new name is copied without a question. Importing rain.wav asks once, and no leaves
  // everything as it was. The folder's own file is turned down silently, and the name with a line
  // break brings one error box. The cases share one folder and configuration, so the replacement
  // that changes rain.wav and empties its slots comes last.
  const Case cases[] = {
      {outside + "storm.wav", mb::kIdYes, 0, rain_, "rain.wav", "storm.wav"},
      {outside + "rain.wav", mb::kIdNo, 1, rain_, "rain.wav", ""},
      {Sound("rain.wav"), mb::kIdYes, 0, rain_, "rain.wav", ""},
      {outside + "line\nbreak.wav", mb::kIdYes, 1, rain_, "rain.wav", ""},
      {outside + "rain.wav", mb::kIdYes, 1, newRain, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    seam_.texts.clear();
    seam_.answer = c.answer;
    seam_.fileAnswers = {c.source};
    Click("import");
    EXPECT_TRUE(seam_.fileAnswers.empty()) << "the file dialog was asked";
    EXPECT_EQ(seam_.texts.size(), c.boxes);
    EXPECT_EQ(ReadWholeFile(Sound("rain.wav")), c.rainAfter);
    EXPECT_EQ(Stored().backSounds[0].file, c.slot0After);
    if (!c.newFile.empty()) {
      EXPECT_TRUE(std::filesystem::exists(Sound(c.newFile)));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Sound("line\nbreak.wav")));

  // A replacement that is no sound: the message, and the old file and its slots stay.
  WriteConfig(kFixtureConfig);
  // The broken file gets the name of a sound that is already in the folder, so the import takes
  // the replacing path and not the plain copy.
  std::filesystem::copy_file(outside + "broken.wav", outside + "wind.wav",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string wind = ReadWholeFile(Sound("wind.wav"));
  seam_.texts.clear();
  seam_.answer = mb::kIdYes;
  EXPECT_FALSE(page_->ImportSound(outside + "wind.wav"));
  // The question comes first, then the error about the file that could not be imported.
  ASSERT_EQ(seam_.texts.size(), 2u);
  EXPECT_EQ(seam_.texts[0], "Do you want to replace wind.wav?");
  EXPECT_EQ(ReadWholeFile(Sound("wind.wav")), wind);
  // The constructor wrote seven files, three of them with names that the list leaves out, and
  // storm.wav was imported above. That makes eight, and a leftover temporary file would be the
  // ninth.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(GetBackSoundsFolder()), {}), 8)
      << "no temporary file is left behind";
}

TEST_F(BackSoundsPageTest, TestPlaysTheSoundOnTheTestSpeakerWithTheMonitorOffUntilItEnds) {
  // Created before the first click, so that the client is connected by the time the preview
  // switches the monitor.
  testing::RecordingService service;
  QPushButton* test = Child<QPushButton>("test");
  Select("wind", ".wav");
  // The end of the preview is read from the button, whose caption goes back to "Test".
  const double heard = testing::MeasurePreview([&] { test->click(); }, [&] { return test->text() == "Test"; });
  // The tolerance of 15 Hz keeps the 660 Hz of wind.wav well apart from the 440 Hz of rain.wav, so
  // playing the wrong file would be noticed.
  EXPECT_NEAR(heard, 660.0, 15.0);
  EXPECT_EQ(testing::MonitorCalls(service), (std::vector<std::string>{"MonitorSet(false)", "MonitorSet(true)"}));

  // Pressed again while it plays: it stops at once and the monitor comes back.
  // The button stays pressed in while the sound plays.
  service.ClearCalls();
  EXPECT_FALSE(test->isChecked());
  test->click();
  // No events are turned between the two clicks, so the caption and the pressed state have to
  // change within the click itself.
  EXPECT_EQ(test->text(), "Stop");
  EXPECT_TRUE(test->isChecked());
  test->click();
  EXPECT_EQ(test->text(), "Test");
  EXPECT_FALSE(test->isChecked());
  EXPECT_EQ(testing::MonitorCalls(service), (std::vector<std::string>{"MonitorSet(false)", "MonitorSet(true)"}));

  // A file that does not decode: the message, and nothing plays.
  seam_.texts.clear();
  // Replaces the selected file on disk without touching the list. The sound is loaded anew at each
  // start, so the next click meets the broken content.
  WriteWholeFile(Sound("wind.wav"), "RIFF....WAVE");
  test->click();
  EXPECT_EQ(test->text(), "Test");
  EXPECT_FALSE(test->isChecked());
  ASSERT_EQ(seam_.texts.size(), 1u);
  EXPECT_EQ(seam_.texts[0].rfind("Error loading WAV file: ", 0), 0u) << seam_.texts[0];
}

}  // namespace
}  // namespace vocilex

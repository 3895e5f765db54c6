/*
 * Drives the picture chooser and the about box without showing them, on real files in a temporary
 * folder. The fixture points the data folders there and installs a seam that answers file dialogs
 * and message boxes from preset values and records their texts. The tests call the handlers or
 * emit the list's signals, then check the list, the files and the recorded texts. A chooser reads
 * the folder when it is constructed, so files have to be in place before that.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <filesystem>

#include "audio/base/file_helpers.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/config/ini_config.h"
#include "gui/options/data_files/about_box.h"
#include "gui/options/data_files/data_files.h"
#include "gui/options/data_files/picture_chooser.h"
#include "gui/skin/testing/bmp_forms.h"
#include "gui/testing/answering_seam.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;

// Makes a 20 x 20 picture in one colour; whiteCorner paints the upper left 10 x 10 pixels white,
// to be seen as transparent later.
QImage Filled(QColor colour, bool whiteCorner) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(colour);
  if (whiteCorner) {
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) image.setPixel(x, y, 0xFFFFFFFF);
    }
  }
  return image;
}

// Sorted by byte value so that the folder's order does not matter; capitals come first, hence
// "Wave" before "broken".
std::vector<std::string> Names(const QListWidget& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.count(); ++i) names.push_back(list.item(i)->text().toStdString());
  std::sort(names.begin(), names.end());
  return names;
}

// Null when no item has the name; the tests use the result unchecked where the list of names was
// compared before.
QListWidgetItem* Find(const QListWidget& list, const char* name) {
  const auto found = list.findItems(name, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.front();
}

// No control of the dialog shows the text of a missing string.
void ExpectAllTextsPresent(const QWidget& dialog) {
  EXPECT_NE(dialog.windowTitle().toStdString(), kStringNotFound);
  for (const QLabel* label : dialog.findChildren<QLabel*>()) EXPECT_NE(label->text().toStdString(), kStringNotFound);
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    EXPECT_NE(button->text().toStdString(), kStringNotFound);
  }
}

// Gives each test its own data folder, string texts and seam. The picture size is 32 x 24, unlike
// the chooser's 48 x 48 fallback, so a thumbnail of the right size proves that the configuration
// was used.
class SmallDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResStrings();
    InitDataFolders(home_.Path());
    config_.picWidth = 32;
    config_.picHeight = 24;
    InstallGuiSeam(&seam_);
  }
  void TearDown() override {
    // The seam is a member of the fixture and must be uninstalled before it is destroyed.
    InstallGuiSeam(nullptr);
    // One test switches to German; the language outlives the fixture, so it is set back for the
    // tests that follow.
    SetStringLanguage(StringLanguage::English);
  }
  testing::TempFolder home_;
  IniConfig config_;
  testing::AnsweringSeam seam_;
};

TEST_F(SmallDialogs, PictureChooserShowsThumbnailsAndChoosesTheFocusedOne) {
  {
    COpenPicDialog empty(nullptr, &config_);
    EXPECT_EQ(empty.List()->count(), 0);
    EXPECT_FALSE(empty.DeleteButton()->isEnabled());
    // Accepting directly bypasses OnOK, so this checks the initial value of selectedName.
    empty.accept();
    EXPECT_EQ(empty.selectedName, "");
  }
  ASSERT_TRUE(Filled(Qt::red, false).save(QString::fromStdString(GetPicturesFolder() + "robot.bmp"), "BMP"));
  testing::WriteWholeFile(GetPicturesFolder() + "broken.bmp", "not a bitmap");
  // 9 million pixels in 6 kB: far more than a thumbnail is worth decoding.
  const std::vector<uint8_t> huge = testing::RunLengthBmp(3000, 3000, 8, {0}, std::vector<uint8_t>(2 * 3000, 0));
  // 3000 x 3000 is 9,000,000 pixels, above the budget of 2048 x 2048 = 4,194,304, so the file is
  // refused for its size and not for its format.
  testing::WriteWholeFile(GetPicturesFolder() + "huge.bmp", std::string(huge.begin(), huge.end()));
  // The extension in capitals checks that such files are listed too, under their name without it.
  ASSERT_TRUE(Filled(Qt::blue, true).save(QString::fromStdString(GetPicturesFolder() + "Wave.BMP"), "BMP"));

  COpenPicDialog dialog(nullptr, &config_);
  QListWidget& list = *dialog.List();
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Wave", "broken", "huge", "robot"}));
  EXPECT_TRUE(Find(list, "broken")->icon().isNull()) << "an unreadable file has no thumbnail";
  EXPECT_TRUE(Find(list, "huge")->icon().isNull()) << "nor has a picture beyond the budget";
  for (const char* name : {"robot", "Wave"}) {
    SCOPED_TRACE(name);
    const QPixmap thumb = Find(list, name)->icon().pixmap(QSize(32, 24));
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(32, 24));
  }
  const QImage wave = Find(list, "Wave")->icon().pixmap(QSize(32, 24)).toImage();
  // The white quarter of the 20 x 20 picture covers 16 x 12 pixels of the thumbnail. Pixel (2, 2)
  // lies well inside it and (28, 20) well inside the blue, both away from the blended edge.
  EXPECT_EQ(qAlpha(wave.pixel(2, 2)), 0) << "white is transparent";
  EXPECT_EQ(qAlpha(wave.pixel(28, 20)), 255);

  EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
  list.setCurrentItem(Find(list, "robot"));
  EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
  // Emitting the signal runs the connected handler as a double click would, which ends in OnOK
  // with the current item.
  emit list.itemDoubleClicked(list.currentItem());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.selectedName, "robot");
  ExpectAllTextsPresent(dialog);
}

TEST_F(SmallDialogs, PictureChooserImportsAndDeletes) {
  ASSERT_TRUE(Filled(Qt::red, false).save(QString::fromStdString(GetPicturesFolder() + "Robot.bmp"), "BMP"));
  fs::create_directories(home_.File("outside"));
  const std::string newer = home_.File("outside/robot.BMP");
  // The new picture is green and the stored one red, so the comparison of bytes below can tell
  // whether the content was replaced.
  ASSERT_TRUE(Filled(Qt::green, false).save(QString::fromStdString(newer), "BMP"));
  COpenPicDialog dialog(nullptr, &config_);

  // Same name: replaced without a question, the stored spelling kept.
  seam_.fileAnswers = {newer};
  dialog.OnBnClickedImport();
  // No recorded text means neither a question nor an error box appeared.
  EXPECT_TRUE(seam_.texts.empty());
  EXPECT_EQ(seam_.filters, std::vector<std::string>{"Pictures (*.bmp)"});
  // The content is the new file's while the path still has the old spelling.
  EXPECT_EQ(testing::ReadWholeFile(GetPicturesFolder() + "Robot.bmp"), testing::ReadWholeFile(newer));
  EXPECT_EQ(Names(*dialog.List()), std::vector<std::string>{"Robot"});

  // A failed import says why and leaves the list as it was.
  seam_.fileAnswers = {home_.File("outside/missing.bmp")};
  dialog.OnBnClickedImport();
  ASSERT_EQ(seam_.texts.size(), 1u);
  EXPECT_NE(seam_.texts[0].find("missing.bmp"), std::string::npos);
  // The list was rebuilt after the failure, and the stored picture is still there.
  EXPECT_EQ(dialog.List()->count(), 1);

  // A file that is no picture the program can draw is not taken, and the box says why.
  const std::string text = home_.File("outside/notes.bmp");
  testing::WriteWholeFile(text, "shopping list");
  seam_.fileAnswers = {text};
  dialog.OnBnClickedImport();
  // Texts add up over the test: the first is from the missing file, the second from this one.
  ASSERT_EQ(seam_.texts.size(), 2u);
  EXPECT_EQ(seam_.texts[1],
            "The file \"notes.bmp\" is no picture that Vocilex can show:\nnot a BMP file.\n"
            "Nothing was imported.");
  EXPECT_FALSE(PictureExists("notes"));
  EXPECT_EQ(Names(*dialog.List()), std::vector<std::string>{"Robot"});

  // Delete asks; No keeps the file, Yes removes it.
  dialog.List()->setCurrentRow(0);
  seam_.answer = mb::kIdNo;
  dialog.OnBnClickedDelete();
  EXPECT_EQ(seam_.texts.back(), "Do you really want to delete \"Robot\"?");
  EXPECT_TRUE(PictureExists("Robot"));
  // The refill after No dropped the current item, so the row has to be chosen again before the
  // second attempt.
  dialog.List()->setCurrentRow(0);
  seam_.answer = mb::kIdYes;
  dialog.OnBnClickedDelete();
  EXPECT_FALSE(PictureExists("Robot"));
  EXPECT_EQ(dialog.List()->count(), 0);
  // The refill of the now empty list must leave the button disabled, though it was enabled a
  // moment ago.
  EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
}

TEST_F(SmallDialogs, AboutBoxShowsVersionAndBuildTimeInBothLanguages) {
  for (StringLanguage language : {StringLanguage::English, StringLanguage::German}) {
    SetStringLanguage(language);
    // The cached texts are in the previous language and must be dropped before loading again.
    ClearResStrings();
    LoadResStrings();
    CAboutDlg about;
    std::string version;
    GetFileVersionString(GetModulePath(), version);
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(about.VersionLabel()->text().toStdString(), version);
    // This is the form of the compiler's __DATE__ and __TIME__: a day below 10 is padded with a
    // space, and the month stays English in both languages.
    EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$")
                    .match(about.BuiltLabel()->text())
                    .hasMatch())
        << about.BuiltLabel()->text().toStdString();
    ExpectAllTextsPresent(about);
    // The chooser is built again in each language, as its texts are fetched during construction.
    COpenPicDialog chooser(nullptr, &config_);
    ExpectAllTextsPresent(chooser);
  }
}

}  // namespace
}  // namespace vocilex

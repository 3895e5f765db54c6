// The default skin as it is staged in the program folder, and what the main window makes of
// skins that are broken.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <algorithm>
#include <filesystem>

#include "audio/base/my_error.h"
#include "gui/skin/bmp_reader.h"
#include "gui/skin/dyn_bitmap.h"
#include "gui/skin/main_window_sections.h"
#include "gui/skin/skin_audit.h"
#include "gui/skin/skin_preview_window.h"
#include "gui/skin/testing/bmp_forms.h"
#include "gui/skin/testing/skin_fixture.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;

const std::string kStagedSkins = std::string(VOCILEX_STAGE_DIR) + "/skins/";

// Each language gets a fresh window, so neither run can lean on what the other left behind.
// AuditMainWindowSkin then goes over the same file on its own and has to come back empty too.
TEST(DefaultSkin, LoadsWithoutAWarningInEveryLanguage) {
  for (const char* language : {"english", "german"}) {
    SCOPED_TRACE(language);
    const std::string file = kStagedSkins + language + "/Default.sdf";
    SkinPreviewWindow window;
    std::string error;
    ASSERT_TRUE(window.Skin().Load(file, error)) << error;
    EXPECT_EQ(window.Skin().Warnings(), std::vector<std::string>{});
    EXPECT_EQ(window.size(), QSize(760, 420));
    EXPECT_FALSE(window.Skin().Background().IsEmpty());
    EXPECT_FALSE(window.Skin().WindowRegion().IsEmpty());
    EXPECT_EQ(AuditMainWindowSkin(file), std::vector<std::string>{});
    // Every control lies inside the window's shape.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      EXPECT_TRUE(window.Skin().WindowRegion().Region().contains(child->geometry()))
          << child->metaObject()->className() << " at " << child->x() << ", " << child->y();
    }
  }
}

// Asks the parser directly, without building a window. The control sections come from
// kMainWindowControlSections, so one added to that table is covered here without a change.
TEST(DefaultSkin, EverySectionTheMainWindowReadsExists) {
  CSkinParser parser;
  ASSERT_TRUE(parser.Open(kStagedSkins + "english/Default.sdf"));
  EXPECT_TRUE(parser.FindSection(std::string(kMainWindowSection)));
  EXPECT_TRUE(parser.FindSection(std::string(kFunSoundButtonSection)));
  for (const SkinSection& section : kMainWindowControlSections) {
    EXPECT_TRUE(parser.FindSection(std::string(section.identifier))) << section.identifier;
  }
}

// How many pixels of two pictures differ; every pixel when the sizes differ.
int64_t DifferingPixels(const QImage& a, const QImage& b) {
  // The widening to int64_t comes before the multiplication, so large sizes cannot overflow an
  // int. A 4 x 2 picture against a 3 x 5 one counts as 4 * 5 = 20.
  if (a.size() != b.size()) return int64_t{std::max(a.width(), b.width())} * std::max(a.height(), b.height());
  int64_t differing = 0;
  // pixel() gives ARGB whatever the image's own format, and the mask drops the alpha byte, so only
  // red, green and blue are compared. Two empty images give 0.
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return differing;
}

// The default skin with every picture re-saved in a form that image programs write (reduced
// first to the colours the form holds) draws exactly as the same pictures saved the skin's own
// way: each picture, every state of every control, and the window as a whole.
TEST(DefaultSkin, DrawsPixelForPixelWithItsPicturesInEveryForm) {
  const std::string original = kStagedSkins + "english";
  for (testing::BmpForm form : testing::kAllBmpForms) {
    SCOPED_TRACE(testing::BmpFormName(form));
    // Both folders start as full copies, so the skin text and everything but the rewritten
    // pictures are the same in the two. A difference between the windows then comes from how a
    // picture was encoded.
    testing::TempFolder reference, resaved;
    fs::copy(original, reference.Path(), fs::copy_options::recursive);
    fs::copy(original, resaved.Path(), fs::copy_options::recursive);
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(original)) {
      if (entry.path().extension() != ".bmp") continue;
      const std::string name = entry.path().filename().string();
      CDynBitmap picture;
      ASSERT_TRUE(picture.Load(entry.path().string(), kMaxBmpPixels)) << name;
      // Both copies get the reduced picture, one as a 24-bit BMP and the other in the form under
      // test. Colours lost in the reduction are lost on both sides and do not count as a
      // difference.
      const QImage reduced = testing::ReduceForBmpForm(picture.Image(), form);
      testing::WriteBytes(reference.File(name), EncodeBmp24(reduced));
      testing::WriteBytes(resaved.File(name), testing::EncodeBmpForm(reduced, form));
      CDynBitmap again;
      ASSERT_TRUE(again.Load(resaved.File(name), kMaxBmpPixels)) << name;
      EXPECT_EQ(DifferingPixels(again.Image(), reduced), 0) << name;
      ++pictures;
    }
    // Without this floor, a folder where no pictures were found would leave two equal skins, and
    // the test would pass having compared nothing.
    ASSERT_GT(pictures, 60);
    SkinPreviewWindow want, got;
    std::string error;
    ASSERT_TRUE(want.Skin().Load(reference.File("Default.sdf"), error)) << error;
    ASSERT_TRUE(got.Skin().Load(resaved.File("Default.sdf"), error)) << error;
    EXPECT_EQ(got.Skin().Warnings(), std::vector<std::string>{});
    EXPECT_EQ(DifferingPixels(got.grab().toImage(), want.grab().toImage()), 0);
  }
}

// A copy of the default skin to break.
class BrokenSkin : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(kStagedSkins + "english", folder_.Path(), fs::copy_options::recursive); }
  std::string SkinFile() const { return folder_.File("Default.sdf"); }
  testing::TempFolder folder_;
};

// One picture is removed and one is made a pixel narrower than its control. The exact count of two
// also shows that the audit has nothing to say about the rest, and the indexes rely on [StopAll]
// being reported before [Exit].
TEST_F(BrokenSkin, AuditFindsAMissingPictureAndOneOfTheWrongSize) {
  fs::remove(folder_.File("stopall_over.bmp"));
  testing::WriteBytes(folder_.File("exit_up.bmp"), EncodeBmp24(testing::SolidImage(27, 28, Qt::red)));
  const std::vector<std::string> problems = AuditMainWindowSkin(SkinFile());
  ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
  EXPECT_EQ(problems[0], "[StopAll] bitmap_off_mo: stopall_over.bmp does not load");
  EXPECT_EQ(problems[1], "[Exit] bitmap_off_up: exit_up.bmp is 27 x 28, the control 28 x 28");
}

TEST_F(BrokenSkin, SkinErrorsNameTheFileOrTheSection) {
  struct Case {
    const char* name;
    std::string content;  // empty: no skin file at all
    std::string expected;
  };
  // The 6 is the length of "[Osci]". Were the header not there, find would give npos and replace
  // would throw, so the case cannot silently run on an unchanged skin.
  std::string withoutScope = testing::ReadWholeFile(SkinFile());
  withoutScope.replace(withoutScope.find("[Osci]"), 6, "[Scope]");
  // The 2 MiB file (2 << 20 bytes) is refused for its size while being opened, whereas the binary
  // file opens and fails for want of a control section.
  const Case cases[] = {
      {"missing", "", "Could not open skin file \"" + folder_.File("none.sdf") + "\"\nNo such file or directory"},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0[\0\xff\xfe=\n",
                   18),
       "Could not parse skin for [ERadio1] control."},
      {"huge", std::string(2 << 20, '['), "Could not open skin file \"" + SkinFile() + "\"\nFile too large"},
      {"no oscilloscope", withoutScope, "Could not parse skin for [Osci] control."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = folder_.File("none.sdf");
    if (!c.content.empty()) {
      file = SkinFile();
      testing::WriteWholeFile(file, c.content);
    }
    SkinPreviewWindow window;
    std::string error;
    EXPECT_FALSE(window.Skin().Load(file, error));
    EXPECT_EQ(error, c.expected);
  }
  // A pipe where the skin file should be: refused at once, with its cause.
  ASSERT_EQ(::mkfifo(folder_.File("pipe.sdf").c_str(), 0600), 0);
  SkinPreviewWindow window;
  std::string error;
  // Opening a pipe for reading normally waits for a writer, and none comes here, so a loader that
  // just opened the path would hang the test.
  EXPECT_FALSE(window.Skin().Load(folder_.File("pipe.sdf"), error));
  EXPECT_EQ(error, "Could not open skin file \"" + folder_.File("pipe.sdf") + "\"\nInvalid argument");
}

// The skin text with the entry added at the end of the section, where it wins over the
// section's own entry of that key.
std::string WithEntry(std::string text, const std::string& section, const std::string& entry) {
  // A missing section is reported with EXPECT, as ASSERT cannot be used in a function that returns
  // a value. The entry then lands at the end of the text.
  const size_t header = text.find(section + "\n");
  EXPECT_NE(header, std::string::npos) << section;
  // A blank line closes a section. Inserting at end + 1 puts the entry between the last line and
  // the blank one: "a = 1\n\n[Next]" becomes "a = 1\nentry\n\n[Next]". With no blank line the
  // section is the last one, and the entry goes to the end.
  const size_t end = text.find("\n\n", header);
  text.insert(end == std::string::npos ? text.size() : end + 1, entry + "\n");
  return text;
}

// A BMP of 1 bit a pixel: small as a file, large once decoded (4 bytes a pixel).
std::vector<uint8_t> OneBitPicture(int32_t width, int32_t height) {
  // Rows are padded to whole 4-byte units: 33 pixels take (33 + 31) / 32 * 4 = 8 bytes. At 16384 x
  // 16384 a row is 2048 bytes and the pixels 32 MiB, against 1 GiB at 4 bytes a pixel.
  const uint32_t stride = (static_cast<uint32_t>(width) + 31) / 32 * 4;
  const uint32_t pixels = stride * static_cast<uint32_t>(height);
  // The 62 bytes before the pixels are the 14-byte file header, the 40-byte info header and two
  // palette entries of 4 bytes. Fields not set below stay 0, which gives an uncompressed,
  // all-black picture.
  std::vector<uint8_t> file(62 + pixels, 0);
  auto put = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, static_cast<uint32_t>(file.size()));
  put(10, 62);
  put(14, 40);
  put(18, static_cast<uint32_t>(width));
  put(22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = 1;
  put(58, 0x00FFFFFF);  // colour 1 white, colour 0 black
  return file;
}

TEST_F(BrokenSkin, SkinsThatAskTooMuchAreRefusedNamingTheSection) {
  const std::string original = testing::ReadWholeFile(SkinFile());
  // 1 GB once decoded; a picture that size is weighed, never decoded.
  testing::WriteBytes(folder_.File("huge.bmp"), OneBitPicture(16384, 16384));
  struct Case {
    const char* name;
    std::string section;
    std::string entry;
  };
  const Case cases[] = {
      {"window beyond the 32-bit range", "[Dorvane]", "size = 99999999999, 99999999999"},
      {"window at the 32-bit limit", "[Dorvane]", "size = 2147483647, 420"},
      {"window one pixel too tall", "[Dorvane]", "size = 760, 16385"},
      {"window background of 1 GB", "[Dorvane]", "bitmap = huge.bmp"},
      {"button position near the 32-bit limit", "[Exit]", "position = 2147483600, 2147483600"},
      {"button size", "[StopAll]", "size = 100000, 28"},
      {"button picture of 1 GB", "[ERadio1]", "bitmap_off_up = huge.bmp"},
      {"picture at a static text", "[EPic2]", "size = -20000, 10"},
      {"slider placed by a percentage", "[SSlider1]", "position = 0, 0, 2147483647, 0"},
      {"slider size", "[MonitorLvl]", "size = 70, 2147483647"},
      {"list size", "[EmList]", "size = 232, 99999"},
      {"the list's menu button", "[EmoticConfig]", "size = 2147483647, 18"},
      {"oscilloscope 16777215 wide", "[Osci]", "size = 16777215, 56"},
      {"oscilloscope wider than the window", "[Osci]", "size = 761, 56"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts again from the original text, so a case has one bad entry and the error must come
    // from the section it names.
    testing::WriteWholeFile(SkinFile(), WithEntry(original, c.section, c.entry));
    SkinPreviewWindow window;
    std::string error;
    EXPECT_FALSE(window.Skin().Load(SkinFile(), error));
    EXPECT_EQ(error, "Could not parse skin for " + c.section + " control.");
    EXPECT_LE(window.width(), CSkinParser::kMaxExtent);
    EXPECT_LE(window.height(), CSkinParser::kMaxExtent);
  }
  // At the bounds the skin still loads.
  std::string widest = WithEntry(original, "[Dorvane]", "size = 16384, 420");
  // The window is widened first because an oscilloscope wider than the window is refused, as the
  // 761 case shows.
  widest = WithEntry(widest, "[Osci]", "size = 16384, 56");
  testing::WriteWholeFile(SkinFile(), widest);
  SkinPreviewWindow window;
  std::string error;
  EXPECT_TRUE(window.Skin().Load(SkinFile(), error)) << error;
  EXPECT_EQ(window.Controls().oscilloscope->width(), 16384);
}

TEST_F(BrokenSkin, ErrorIsShownThroughTheMessageBoxSeam) {
  std::string caption, text;
  unsigned flags = 0;
  // The lambda stands in for the message box and answers OK at once. It writes to this test's
  // locals by reference, so it has to be taken out again before they go out of scope.
  SetMessageBoxPresenter([&](WindowHandle, const std::string& c, const std::string& t, unsigned f) {
    caption = c;
    text = t;
    flags = f;
    return mb::kIdOk;
  });
  SkinPreviewWindow window;
  // EXPECT, not ASSERT: leaving the test here would skip the reset below and keep a presenter that
  // refers to dead locals.
  EXPECT_FALSE(window.Skin().LoadAndReport(folder_.File("none.sdf")));
  SetMessageBoxPresenter(nullptr);
  EXPECT_EQ(caption, "Skin error");
  EXPECT_EQ(text, "Could not open skin file \"" + folder_.File("none.sdf") + "\"\nNo such file or directory");
  EXPECT_TRUE(flags & mb::kIconError);
}

// The picture outside the folder is a good BMP, so only its place can make the loader turn it
// down. The skin still loads, with one warning and the button left without that picture.
TEST_F(BrokenSkin, PicturesOutsideTheSkinFolderAreNotRead) {
  testing::TempFolder elsewhere;
  testing::WriteBytes(elsewhere.File("up.bmp"), EncodeBmp24(testing::SolidImage(100, 32, Qt::red)));
  std::string text = testing::ReadWholeFile(SkinFile());
  const std::string stopUp = "bitmap_off_up = stopall_up.bmp";
  ASSERT_NE(text.find(stopUp), std::string::npos);
  const std::string relative = fs::relative(elsewhere.File("up.bmp"), folder_.Path()).string();
  text.replace(text.find(stopUp), stopUp.size(), "bitmap_off_up = " + relative);
  testing::WriteWholeFile(SkinFile(), text);
  SkinPreviewWindow window;
  std::string error;
  ASSERT_TRUE(window.Skin().Load(SkinFile(), error)) << error;
  EXPECT_TRUE(window.Controls().stopAll->PictureAt(CFFButton::kUp).IsEmpty());
  ASSERT_EQ(window.Skin().Warnings().size(), 1u);
  EXPECT_EQ(window.Skin().Warnings()[0], "couldn't load bitmap " + relative + ": outside the skin folder");
}

// A skin file saved by an editor that puts a UTF-8 byte-order mark before the first line.
TEST_F(BrokenSkin, AByteOrderMarkHidesNoSection) {
  // A mark left stuck to the first header would make that section impossible to find. Size,
  // background and shape are checked as well as the result, to catch values that fell back to
  // defaults.
  testing::WriteWholeFile(SkinFile(), "\xEF\xBB\xBF" + testing::ReadWholeFile(SkinFile()));
  SkinPreviewWindow window;
  std::string error;
  ASSERT_TRUE(window.Skin().Load(SkinFile(), error)) << error;
  EXPECT_EQ(window.Skin().Warnings(), std::vector<std::string>{});
  EXPECT_EQ(window.size(), QSize(760, 420));
  EXPECT_FALSE(window.Skin().Background().IsEmpty());
  EXPECT_FALSE(window.Skin().WindowRegion().IsEmpty());
}

// Pictures that cannot be read leave plain fills, and the trace says which file and why.
TEST_F(BrokenSkin, PicturesThatCannotBeReadAreNamedWithTheReason) {
  // The background run-length encoded, its data cut short; a button picture in a compression
  // the reader does not know; another button's picture missing.
  CDynBitmap background;
  ASSERT_TRUE(background.Load(folder_.File("background.bmp"), kMaxBmpPixels));
  const QImage reduced = testing::ReduceForBmpForm(background.Image(), testing::BmpForm::kRle8);
  std::vector<uint8_t> cut = testing::EncodeBmpForm(reduced, testing::BmpForm::kRle8);
  // Half the file keeps the headers whole and breaks off inside the run-length data, so the size
  // is known but the rows run out.
  cut.resize(cut.size() / 2);
  testing::WriteBytes(folder_.File("background.bmp"), cut);
  std::string stop = testing::ReadWholeFile(folder_.File("stopall_up.bmp"));
  stop[30] = 4;  // the compression field
  testing::WriteWholeFile(folder_.File("stopall_up.bmp"), stop);
  fs::remove(folder_.File("exit_up.bmp"));
  // 64 bytes that declare 8000 x 8000 pixels and hold only the end mark; a picture name longer
  // than any path the system takes.
  testing::WriteBytes(folder_.File("tiny.bmp"),
                      testing::RunLengthBmp(8000, 8000, 8, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, {0, 1}));
  // 3000 times "a/" and the 16 characters of the file name make 6016, past the 4096 bytes Linux
  // takes for a path.
  std::string longName;
  for (int i = 0; i < 3000; ++i) longName += "a/";
  longName += "stopall_over.bmp";
  std::string text = WithEntry(testing::ReadWholeFile(SkinFile()), "[ERadio1]", "bitmap_off_up = tiny.bmp");
  testing::WriteWholeFile(SkinFile(), WithEntry(text, "[StopAll]", "bitmap_off_mo = " + longName));

  SkinPreviewWindow window;
  std::string error;
  ASSERT_TRUE(window.Skin().Load(SkinFile(), error)) << error;
  EXPECT_TRUE(window.Skin().Background().IsEmpty());
  EXPECT_TRUE(window.Controls().stopAll->PictureAt(CFFButton::kUp).IsEmpty());
  const std::vector<std::string> expected = {
      "couldn't load bitmap " + folder_.File("background.bmp") + ": the pixel data ends",
      "couldn't load bitmap stopall_up.bmp: compression 4 with 24 bits a pixel",
      "couldn't load bitmap exit_up.bmp: No such file or directory",
      "couldn't load bitmap tiny.bmp: the run-length data ends at line 1 of 8000",
      "couldn't load bitmap " + longName.substr(0, 100) + "...: longer than the system's path limit",
  };
  const std::vector<std::string>& warnings = window.Skin().Warnings();
  // The count rules out extra warnings. The search below looks for a line anywhere in the list, so
  // the order in which the skin reads its pictures does not matter.
  ASSERT_EQ(warnings.size(), expected.size()) << ::testing::PrintToString(warnings);
  for (const std::string& line : expected) {
    EXPECT_TRUE(
        std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) { return w.starts_with(line); }))
        << line << "\nin " << ::testing::PrintToString(warnings);
  }
}

}  // namespace
}  // namespace vocilex

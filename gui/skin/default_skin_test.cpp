// The default skin as it is staged in the program folder, and what the main window makes of
// skins that are broken.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "audio/base/my_error.h"
#include "gui/skin/main_window_sections.h"
#include "gui/skin/skin_audit.h"
#include "gui/skin/skin_preview_window.h"
#include "gui/skin/testing/skin_fixture.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;

const std::string kStagedSkins = std::string(VOCILEX_STAGE_DIR) + "/skins/";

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

TEST(DefaultSkin, EverySectionTheMainWindowReadsExists) {
  CSkinParser parser;
  ASSERT_TRUE(parser.Open(kStagedSkins + "english/Default.sdf"));
  EXPECT_TRUE(parser.FindSection(std::string(kMainWindowSection)));
  EXPECT_TRUE(parser.FindSection(std::string(kFunSoundButtonSection)));
  for (const SkinSection& section : kMainWindowControlSections) {
    EXPECT_TRUE(parser.FindSection(std::string(section.identifier))) << section.identifier;
  }
}

// A copy of the default skin to break.
class BrokenSkin : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(kStagedSkins + "english", folder_.Path(), fs::copy_options::recursive); }
  std::string SkinFile() const { return folder_.File("Default.sdf"); }
  testing::TempFolder folder_;
};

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
  std::string withoutScope = testing::ReadWholeFile(SkinFile());
  withoutScope.replace(withoutScope.find("[Osci]"), 6, "[Scope]");
  const Case cases[] = {
      {"missing", "", "Could not open skin file \"" + folder_.File("none.sdf") + "\""},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0[\0\xff\xfe=\n",
                   18),
       "Could not parse skin for [ERadio1] control."},
      {"huge", std::string(2 << 20, '['), "Could not open skin file \"" + SkinFile() + "\""},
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
}

TEST_F(BrokenSkin, ErrorIsShownThroughTheMessageBoxSeam) {
  std::string caption, text;
  unsigned flags = 0;
  SetMessageBoxPresenter([&](WindowHandle, const std::string& c, const std::string& t, unsigned f) {
    caption = c;
    text = t;
    flags = f;
    return mb::kIdOk;
  });
  SkinPreviewWindow window;
  EXPECT_FALSE(window.Skin().LoadAndReport(folder_.File("none.sdf")));
  SetMessageBoxPresenter(nullptr);
  EXPECT_EQ(caption, "Skin error");
  EXPECT_EQ(text, "Could not open skin file \"" + folder_.File("none.sdf") + "\"");
  EXPECT_TRUE(flags & mb::kIconError);
}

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
  EXPECT_EQ(window.Skin().Warnings()[0], "couldn't load bitmap " + relative);
}

}  // namespace
}  // namespace vocilex

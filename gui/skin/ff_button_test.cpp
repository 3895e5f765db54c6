/*
 * Drives a real CFFButton with synthetic mouse events and checks which skin picture, caption
 * colour and signal result. The fixture writes one solid-colour bitmap per state, Section builds
 * skin text that names them, and Make creates the button and loads that text into it. Each state
 * check then moves, presses or releases and samples one pixel, whose colour identifies the picture
 * on show. The steps within a test depend on each other, because hover, pressed and checked state
 * carry over from one event to the next.
 */
#include "gui/skin/ff_button.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "gui/skin/testing/skin_fixture.h"

namespace vocilex {
namespace {

using testing::PixelOf;

// One solid colour per state picture, so a pixel tells which picture is shown.
const QColor kUp(10, 0, 0), kDown(20, 0, 0), kOver(30, 0, 0), kDisabled(40, 0, 0), kOn(50, 0, 0), kOnDown(60, 0, 0),
    kOnOver(70, 0, 0), kOnDisabled(80, 0, 0);

// Shared setup for the widget tests. Buttons are created with new as children of parent_, which
// deletes them, so the tests never free a button themselves.
class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::pair<const char*, QColor> pictures[] = {{"up", kUp},       {"do", kDown},        {"mo", kOver},
                                                       {"da", kDisabled}, {"on", kOn},          {"ondo", kOnDown},
                                                       {"onmo", kOnOver}, {"onda", kOnDisabled}};
    // 40 by 20 matches the size key in Section, so a picture fills its button exactly and any
    // sampled pixel has the picture's colour.
    for (const auto& [name, colour] : pictures) skin_.Picture(std::string(name) + ".bmp", 40, 20, colour);
    parent_.resize(200, 100);
  }

  // Builds one skin section and ends it with a blank line, so two results can be joined into a
  // text with two buttons. The mouseover key is written just when asked for, because its absence
  // is itself a tested case.
  static std::string Section(const std::string& name, bool mouseOver, const std::string& extra = "") {
    return "[" + name +
           "]\nposition = 10, 20\nsize = 40, 20\nbitmap_up = up.bmp\nbitmap_off_do = do.bmp\n"
           "bitmap_mo = mo.bmp\nbitmap_da = da.bmp\nbitmap_on_up = on.bmp\nbitmap_pu = ondo.bmp\n"
           "bitmap_od = onmo.bmp\nbitmap_ad = onda.bmp\n" +
           (mouseOver ? "mouseover\t= 1\n" : "") + extra + "\n";
  }

  // Opens the text, then loads the section into a new button. A failed load is recorded by
  // EXPECT_TRUE without stopping the test, so later failures may be consequences of that one.
  CFFButton* Make(ButtonKind kind, const std::string& skinText, const std::string& section = "[B]") {
    auto* button = new CFFButton(kind, &parent_);
    CSkinParser& parser = skin_.Open(skinText);
    EXPECT_TRUE(button->LoadSkin(parser, section));
    return button;
  }

  // Declared before parent_, so it is destroyed after it: the buttons go first, while the skin
  // folder they loaded from still exists.
  testing::SkinFolder skin_;
  QWidget parent_;
};

TEST_F(ButtonTest, LoadsGeometryAndPicturesPerState) {
  CFFButton* push = Make(ButtonKind::Push, Section("B", true));
  EXPECT_EQ(push->geometry(), QRect(10, 20, 40, 20));
  EXPECT_EQ(PixelOf(*push, 5, 5), kUp);
  testing::MoveTo(*push, {5, 5});
  EXPECT_EQ(PixelOf(*push, 5, 5), kOver);
  testing::Press(*push, {5, 5});
  EXPECT_EQ(PixelOf(*push, 5, 5), kDown);
  // x = 60 lies outside the 40 pixel wide button while the left button is still held, which is the
  // pressed but not hovered state.
  testing::MoveTo(*push, {60, 5}, Qt::LeftButton);
  EXPECT_EQ(PixelOf(*push, 5, 5), kUp) << "pressed but away: no down picture";
  testing::Release(*push, {60, 5});
  push->Enable(false);
  EXPECT_EQ(PixelOf(*push, 5, 5), kDisabled);
}

TEST_F(ButtonTest, CheckButtonStates) {
  CFFButton* check = Make(ButtonKind::Check, Section("B", true));
  QSignalSpy clicks(check, &CFFButton::clicked);
  testing::MoveTo(*check, {5, 5});
  EXPECT_EQ(PixelOf(*check, 5, 5), kOver);
  testing::Press(*check, {5, 5});
  EXPECT_EQ(PixelOf(*check, 5, 5), kDown);
  testing::Release(*check, {5, 5});
  EXPECT_EQ(check->GetCheck(), 1);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(PixelOf(*check, 5, 5), kOnOver);
  // The button is on by now, so the same gestures as before must show the second set of pictures,
  // kOnDown and kOn in place of kDown and kUp.
  testing::Press(*check, {5, 5});
  EXPECT_EQ(PixelOf(*check, 5, 5), kOnDown);
  // Valid x values are 0 to 39, so 45 is just outside. Releasing there must leave both the check
  // and the click count as they were.
  testing::MoveTo(*check, {45, 5}, Qt::LeftButton);
  EXPECT_EQ(PixelOf(*check, 5, 5), kOn);
  testing::Release(*check, {45, 5});
  EXPECT_EQ(check->GetCheck(), 1) << "released outside: nothing changes";
  EXPECT_EQ(clicks.count(), 1);
  check->Enable(false);
  EXPECT_EQ(PixelOf(*check, 5, 5), kOnDisabled);
}

// Hover and press must leave the picture alone here. After the release the pointer is still over
// the button, yet the plain kOn picture is expected and not kOnOver.
TEST_F(ButtonTest, WithoutMouseoverNoOverOrDownPicturesOnCheckButtons) {
  CFFButton* check = Make(ButtonKind::Check, Section("B", false));
  testing::MoveTo(*check, {5, 5});
  EXPECT_EQ(PixelOf(*check, 5, 5), kUp);
  testing::Press(*check, {5, 5});
  EXPECT_EQ(PixelOf(*check, 5, 5), kUp);
  testing::Release(*check, {5, 5});
  EXPECT_EQ(PixelOf(*check, 5, 5), kOn);
}

TEST_F(ButtonTest, RadioGroupAndRightClick) {
  const std::string text = Section("R1", true) + Section("R2", true);
  CFFButton* first = Make(ButtonKind::Radio, text, "[R1]");
  auto* second = new CFFButton(ButtonKind::Radio, &parent_);
  // Reads the second section from the text that Make has already opened. Calling Make again would
  // open the text anew.
  ASSERT_TRUE(second->LoadSkin(skin_.Parser(), "[R2]"));
  // Both sections carry position 10, 20. With a width of 40 the first ends at x = 50, so moving
  // the second to 60 puts them side by side.
  second->move(60, 20);
  QSignalSpy clicks(first, &CFFButton::clicked);
  QSignalSpy rightClicks(first, &CFFButton::rightClicked);
  testing::Click(*first, {5, 5});
  // The repeated click does not switch the radio off but is still reported, hence two clicks with
  // the check at 1.
  testing::Click(*first, {5, 5});
  EXPECT_EQ(first->GetCheck(), 1) << "a radio that is on stays on";
  EXPECT_EQ(clicks.count(), 2);
  // Turning on the second radio has to clear the first one, a sibling under the same parent,
  // without any call from the test.
  testing::Click(*second, {5, 5});
  EXPECT_EQ(second->GetCheck(), 1);
  EXPECT_EQ(first->GetCheck(), 0);
  // A right press is reported at once, with no release needed, and must not count as a normal
  // click.
  testing::Press(*first, {5, 5}, Qt::RightButton);
  EXPECT_EQ(rightClicks.count(), 1);
  EXPECT_EQ(clicks.count(), 2);
}

TEST_F(ButtonTest, MissingPictureIsFilledAndRegionDecidesHits) {
  // A region of the left half only.
  testing::WriteBytes(skin_.File("half.rgn"), EncodeRegion(QRegion(0, 0, 20, 20)));
  CFFButton* push = Make(ButtonKind::Push, "[B]\nsize = 40, 20\nbitmap_up = nothing.bmp\nregion = half.rgn\n");
  // The fill colour expected in place of a picture that can't be loaded. The load itself still
  // succeeds, as Make checks, and the problem appears as a parser warning instead.
  EXPECT_EQ(PixelOf(*push, 5, 5), QColor(100, 200, 200));
  QSignalSpy clicks(push, &CFFButton::clicked);
  // x = 30 is inside the 40 pixel widget but outside the region, which covers columns 0 to 19, so
  // the click is not taken. x = 10 is inside both.
  testing::Click(*push, {30, 5});
  EXPECT_EQ(clicks.count(), 0);
  testing::Click(*push, {10, 5});
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_FALSE(skin_.Parser().Warnings().empty());
}

TEST_F(ButtonTest, CaptionPlacement) {
  // A caption in a solid colour over a black picture: where its pixels are tells its place.
  skin_.Picture("black.bmp", 200, 30, Qt::black);
  // Returns the leftmost and rightmost columns that hold a clearly red pixel, or -1 and -1 if
  // there are none. Columns are scanned left to right, so first is set once and last ends at the
  // rightmost hit. The threshold of 128 skips faint antialiased edges.
  auto captionColumns = [](CFFButton& button) {
    const QImage image = button.grab().toImage();
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (qRed(image.pixel(x, y)) > 128) {
          if (first < 0) first = x;
          last = x;
        }
    return std::make_pair(first, last);
  };
  const std::string common = "size = 200, 30\nbitmap_up = black.bmp\nfont_color_up = 255, 0, 0\ncaption = MMMM\n";
  CFFButton* right = Make(ButtonKind::Push, "[B]\n" + common + "align = -5, 0\n");
  // A negative align measures from the right edge: with width 200 and -5 the last caption column
  // is near 194. The tolerance covers side bearings and antialiasing of the glyphs.
  EXPECT_NEAR(captionColumns(*right).second, 200 - 5 - 1, 2);
  CFFButton* left = Make(ButtonKind::Push, "[B]\n" + common + "align = 12, 0\n");
  EXPECT_NEAR(captionColumns(*left).first, 12, 2);
  CFFButton* centred = Make(ButtonKind::Push, "[B]\n" + common);
  const auto [from, to] = captionColumns(*centred);
  // In columns 0 to 199 a centred caption has equal gaps on both sides, so its end columns add up
  // to 199, for example 80 and 119. This checks centring without knowing the text width.
  EXPECT_NEAR(from + to, 199, 3);
  // Eight wide letters don't fit in 20 pixels, so plain centring would start left of the button.
  // The first xbounds value must hold the start at 4.
  CFFButton* bounded = Make(ButtonKind::Push,
                            "[B]\nsize = 20, 30\nbitmap_up = black.bmp\nfont_color_up = 255, 0, 0\n"
                            "caption = MMMMMMMM\nxbounds = 4, -1\n");
  EXPECT_NEAR(captionColumns(*bounded).first, 4, 1) << "a wide centred caption starts at minLeft";
}

TEST_F(ButtonTest, DisabledCaptionIsBlackUnlessTheSkinSaysOtherwise) {
  skin_.Picture("white.bmp", 120, 30, Qt::white);
  // The caption's colour: the pixel that differs most from the white picture.
  auto ink = [](CFFButton& button) {
    const QImage image = button.grab().toImage();
    QColor darkest(Qt::white);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (QColor(image.pixel(x, y)).lightness() < darkest.lightness()) darkest = QColor(image.pixel(x, y));
    return darkest;
  };
  const std::string common =
      "size = 120, 30\nbitmap_up = white.bmp\nbitmap_da = white.bmp\nfont = DejaVu Sans,-20,bold\n"
      "font_color_up = 255, 0, 0\ncaption = MMM\n";
  // Pairs an extra skin line with the disabled caption colour it should give: black with no key,
  // blue when font_color_da is set.
  const std::pair<std::string, QColor> cases[] = {{"", QColor(Qt::black)},
                                                  {"font_color_da = 0, 0, 255\n", QColor(Qt::blue)}};
  for (const auto& [key, expected] : cases) {
    SCOPED_TRACE(key);
    CFFButton* button = Make(ButtonKind::Push, "[B]\n" + common + key);
    // Checked before disabling, so the later colour is known to come from the state change and not
    // from the load.
    EXPECT_EQ(ink(*button), QColor(Qt::red));
    button->Enable(false);
    EXPECT_EQ(ink(*button), expected);
  }
}

// Pins the mapping from numeric style values to kinds. 0x80 gives the same kind as 0, and two
// different values, 0x5 and 0x9, both give Radio.
TEST(ButtonKindFromStyle, ClassicStyles) {
  EXPECT_EQ(ButtonKindFromStyle(0x0), ButtonKind::Push);
  EXPECT_EQ(ButtonKindFromStyle(0x80), ButtonKind::Push);
  EXPECT_EQ(ButtonKindFromStyle(0x3), ButtonKind::Check);
  EXPECT_EQ(ButtonKindFromStyle(0x9), ButtonKind::Radio);
  EXPECT_EQ(ButtonKindFromStyle(0x5), ButtonKind::Radio);
}

}  // namespace
}  // namespace vocilex

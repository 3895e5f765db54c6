/*
 * Checks CFFStaticText by grabbing the control and looking for text pixels in its columns and
 * rows. Make builds a control of 200 x 40 on a black parent with green text, so a green value
 * above 128 counts as ink and the window beneath does not. The tests cover alignment by style,
 * wrapping with an ellipsis bit, and the placing of a picture wider than the control.
 */
#include "gui/skin/ff_static_text.h"

#include <gtest/gtest.h>

#include "gui/skin/testing/skin_fixture.h"

namespace vocilex {
namespace {

// The leftmost and rightmost columns with text pixels (drawn white on a black parent).
std::pair<int, int> InkColumns(QWidget& widget) {
  // Scans column by column, so the first hit is the left edge and the latest hit the right one.
  // Both stay -1 when nothing is drawn.
  const QImage image = widget.grab().toImage();
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGreen(image.pixel(x, y)) > 128) {
        if (first < 0) first = x;
        last = x;
      }
  return {first, last};
}

class StaticTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.resize(300, 100);
    parent_.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    parent_.setPalette(palette);
  }
  CFFStaticText* Make(unsigned style) {
    // Owned by the parent; a test may make several at the same place, since each is grabbed by
    // itself.
    auto* text = new CFFStaticText(&parent_, style);
    EXPECT_TRUE(text->LoadSkin(skin_.Open("[T]\nposition = 4, 5\nsize = 200, 40\nfont = DejaVu Sans,-14\n"
                                          "font_color = 0, 255, 0\nmaximum_length = 12\n"),
                               "[T]"));
    text->SetText("Hi");
    return text;
  }
  testing::SkinFolder skin_;
  QWidget parent_;
};

TEST_F(StaticTextTest, StyleChoosesTheAlignment) {
  CFFStaticText* right = Make(static_style::kRight);
  EXPECT_EQ(right->geometry(), QRect(4, 5, 200, 40));
  EXPECT_EQ(right->TextColour(), QColor(0, 255, 0));
  EXPECT_EQ(right->MaximumLength(), 12);
  // The control is 200 wide, so ink beyond column 190 that starts beyond 150 means a short text at
  // the right edge.
  EXPECT_GT(InkColumns(*right).second, 190);
  EXPECT_GT(InkColumns(*right).first, 150);
  CFFStaticText* rightNotify = Make(static_style::kRight | static_style::kNotify);
  EXPECT_LT(InkColumns(*rightNotify).first, 5) << "any further bit draws left-aligned";
  CFFStaticText* simple = Make(static_style::kSimple);
  EXPECT_LT(InkColumns(*simple).first, 5);
}

TEST_F(StaticTextTest, EllipsisStylesCutOnlyWhatDoesNotFit) {
  const QString words = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
  // The rows of the control with text pixels: which of its two lines of text show ink.
  auto linesWithInk = [](QWidget& widget) {
    // Row 17 divides the first line of text from the second at this font size.
    const QImage image = widget.grab().toImage();
    std::pair<bool, bool> lines{false, false};
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGreen(image.pixel(x, y)) > 128) (y < 17 ? lines.first : lines.second) = true;
    return lines;
  };
  struct Case {
    unsigned style;
    QString text;
    std::pair<bool, bool> lines;
  };
  // With an ellipsis bit the style is above 12, so the text wraps.
  const Case cases[] = {
      {static_style::kLeft | static_style::kEndEllipsis, words, {true, true}},
      {static_style::kSimple | static_style::kEndEllipsis, words, {true, true}},
      {static_style::kRight | static_style::kPathEllipsis, words, {true, true}},
      {static_style::kLeft | static_style::kEndEllipsis, "one two", {true, false}},
  };
  // kSimple with kEndEllipsis is 0x400B, no longer equal to kSimple, so it wraps into the second
  // line as well. The two short words of the last case fit on the first line and leave the second
  // empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    CFFStaticText* text = Make(c.style);
    text->SetText(c.text);
    EXPECT_EQ(linesWithInk(*text), c.lines);
  }
}

TEST_F(StaticTextTest, PictureIsCentredAndCut) {
  CFFStaticText* text = Make(static_style::kCenterImage);
  // Empty text leaves the picture alone on the control, so no glyph can disturb the pixels checked
  // below.
  text->SetText("");
  QImage picture = testing::SolidImage(240, 10, Qt::red);
  for (int y = 0; y < 10; ++y) picture.setPixel(20, y, qRgb(0, 0, 255));
  text->SetPicture(picture);
  const QImage shown = text->grab().toImage();
  // Left edge (200 - 240) / 2 = -20: picture column 20 lands on column 0; top (40 - 10) / 2 = 15.
  EXPECT_EQ(QColor(shown.pixel(0, 20)), QColor(Qt::blue));
  // The picture fills rows 15 to 24, so row 15 is its first and row 14 must still show the window.
  // Column 100 is picture column 120, well away from the blue one.
  EXPECT_EQ(QColor(shown.pixel(100, 15)), QColor(Qt::red));
  EXPECT_NE(QColor(shown.pixel(100, 14)), QColor(Qt::red));
  EXPECT_TRUE(text->testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace vocilex

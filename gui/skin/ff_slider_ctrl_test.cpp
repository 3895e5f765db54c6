/*
 * Checks CFFSliderCtrl by its pixels, its position and its signals. SetUp colours the parent
 * window and puts two pictures into a skin folder; Make then builds a slider from the keys of one
 * "[S]" section and gives it the range 0 to 100. Input reaches the slider as Qt events, and
 * GetPos() and a QSignalSpy show the outcome. In the sliders 110 wide with the thumb 10 wide, the
 * thumb's centre has 100 pixels to travel, so one pixel is one position. The last test calls the
 * static DrawImage without a widget.
 */
#include "gui/skin/ff_slider_ctrl.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QWheelEvent>

#include "gui/skin/testing/skin_fixture.h"

namespace vocilex {
namespace {

using testing::PixelOf;

// Differs from the green and black of the thumb and the red of the background picture, so a single
// pixel tells which layer shows.
const QColor kWindow(0, 0, 90);

class SliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 10 x 6 thumb: a black frame (transparent) around green.
    QImage thumb = testing::SolidImage(10, 6, Qt::black);
    for (int y = 1; y < 5; ++y)
      for (int x = 1; x < 9; ++x) thumb.setPixel(x, y, qRgb(0, 255, 0));
    skin_.Picture("thumb.bmp", thumb);
    // A background picture unlike the window beneath the slider.
    skin_.Picture("back.bmp", 110, 20, QColor(200, 0, 0));
    // LoadSkin takes percentages of this size, so it has to be set before Make: 50 percent of 400
    // adds 200 to x.
    parent_.resize(400, 200);
    parent_.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, kWindow);
    parent_.setPalette(palette);
  }

  CFFSliderCtrl* Make(const std::string& keys, bool vertical = false) {
    // The parent deletes the slider along with itself, so the tests hold plain pointers and free
    // nothing.
    auto* slider = new CFFSliderCtrl(&parent_, vertical);
    EXPECT_TRUE(slider->LoadSkin(skin_.Open("[S]\n" + keys + "\n"), "[S]"));
    slider->SetRange(0, 100);
    return slider;
  }

  testing::SkinFolder skin_;
  QWidget parent_;
};

// The x of the thumb's green centre column on row 10.
int GreenCentre(QWidget& slider, int row) {
  // Halves the sum of both edges of the green run: with the thumb at 0 the green fills columns 1
  // to 8, and (1 + 8 + 1) / 2 = 5. Without green on the row the result is -1.
  const QImage image = slider.grab().toImage();
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x) {
    if (QColor(image.pixel(x, row)) == QColor(0, 255, 0)) {
      if (first < 0) first = x;
      last = x;
    }
  }
  return first < 0 ? -1 : (first + last + 1) / 2;
}

TEST_F(SliderTest, ThumbAtMinimumMiddleAndMaximumOverTheWindowBeneath) {
  CFFSliderCtrl* slider = Make(
      "position = 10, 20, 50, 0\nsize = 110, 20\nbitmap_background = back.bmp\n"
      "bitmap_thumb = thumb.bmp\norientation = horizontal");
  EXPECT_EQ(slider->geometry(), QRect(10 + 200, 20, 110, 20));
  // The thumb's centre travels from 5 to 105.
  for (auto [position, centre] : {std::pair{0, 5}, {50, 55}, {100, 105}}) {
    slider->SetPos(position);
    EXPECT_EQ(GreenCentre(*slider, 10), centre) << position;
  }
  // Back at 0 the thumb covers columns 0 to 9 and, centred in the height of 20, rows 7 to 12. So
  // (0, 7) is a corner of its frame and (5, 10) lies in the green.
  slider->SetPos(0);
  // The channel shows the window beneath the slider, not the background picture.
  EXPECT_EQ(PixelOf(parent_, 210 + 0, 20 + 7), kWindow) << "the black frame is transparent";
  EXPECT_EQ(PixelOf(parent_, 210 + 60, 20 + 10), kWindow);
  EXPECT_EQ(PixelOf(parent_, 210 + 5, 20 + 10), QColor(0, 255, 0));
}

TEST_F(SliderTest, KeysAndWheelMoveAsTheClassicTrackbar) {
  CFFSliderCtrl* slider = Make("size = 110, 20\nbitmap_thumb = thumb.bmp");
  EXPECT_EQ(slider->focusPolicy(), Qt::StrongFocus) << "reached by tab and click";
  QSignalSpy moved(slider, &CFFSliderCtrl::positionChanged);
  // From 50 in a range of 100, a line is 1 and a page is 20; left and up lead towards the minimum.
  const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Left, 49}, {Qt::Key_Up, 49},     {Qt::Key_Right, 51},
                                          {Qt::Key_Down, 51}, {Qt::Key_PageUp, 30}, {Qt::Key_PageDown, 70},
                                          {Qt::Key_Home, 0},  {Qt::Key_End, 100}};
  for (const auto& [key, expected] : keys) {
    // SetPos emits nothing, so each key adds exactly one signal and the count after the loop is 8.
    slider->SetPos(50);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(slider->GetPos(), expected) << key;
  }
  ASSERT_EQ(moved.count(), 8);
  EXPECT_EQ(moved.last().at(0).toInt(), 100);
  QKeyEvent atEnd(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QApplication::sendEvent(slider, &atEnd);
  EXPECT_EQ(moved.count(), 8) << "no news when the thumb stays";

  auto wheel = [&](int delta) {
    QWheelEvent event(QPointF(5, 5), QPointF(slider->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &event);
  };
  // The step per notch is a setting of the application, so the expected values are built from it.
  // With 3 lines the positions run 47, 53, 53, 56.
  const int lines = QApplication::wheelScrollLines();
  slider->SetPos(50);
  wheel(120);
  EXPECT_EQ(slider->GetPos(), 50 - lines) << "away from the user: towards the minimum";
  wheel(-240);
  EXPECT_EQ(slider->GetPos(), 50 + lines);
  wheel(-60);
  EXPECT_EQ(slider->GetPos(), 50 + lines) << "half a notch waits for the other half";
  wheel(-60);
  EXPECT_EQ(slider->GetPos(), 50 + 2 * lines);
}

TEST_F(SliderTest, ClickOnTheChannelJumpsThereAndDragFollows) {
  CFFSliderCtrl* slider = Make("size = 110, 20\nbitmap_thumb = thumb.bmp");
  QSignalSpy moved(slider, &CFFSliderCtrl::positionChanged);
  // The centre starts its travel at 5, so a press at 80 gives 80 - 5 = 75.
  testing::Press(*slider, {80, 10});
  EXPECT_EQ(slider->GetPos(), 75);
  testing::MoveTo(*slider, {30, 10}, Qt::LeftButton);
  EXPECT_EQ(slider->GetPos(), 25) << "the jump put the thumb under the cursor, so it drags";
  testing::Release(*slider, {30, 10});
  EXPECT_EQ(moved.count(), 2);
  testing::Press(*slider, {200, 10});
  EXPECT_EQ(slider->GetPos(), 25) << "outside the slider";
  testing::Release(*slider, {200, 10});
  // At position 25 the thumb covers columns 25 to 34, so column 29 hits it. Treated as a click on
  // the channel, it would give 24.
  testing::Press(*slider, {29, 10});
  EXPECT_EQ(slider->GetPos(), 25) << "a click on the thumb does not move it";
  testing::Release(*slider, {29, 10});
}

TEST_F(SliderTest, VerticalSliderPositionsByItsHeight) {
  // Along a vertical channel the picture's height of 6 is the thumb's length: centres run from 3
  // to 103, and 53 - 3 = 50.
  CFFSliderCtrl* slider = Make("size = 20, 106\nbitmap_thumb = thumb.bmp\norientation = vertical");
  EXPECT_TRUE(slider->IsVertical());
  testing::Press(*slider, {10, 53});
  testing::Release(*slider, {10, 53});
  EXPECT_EQ(slider->GetPos(), 50);
}

TEST_F(SliderTest, DegenerateSizesAndKeys) {
  // Make expects LoadSkin to succeed, so an unknown word is no error: the slider keeps the
  // orientation from its constructor.
  CFFSliderCtrl* none = Make("orientation = Vertical");
  EXPECT_EQ(none->geometry(), QRect(0, 0, 0, 0)) << "no position or size";
  EXPECT_FALSE(none->IsVertical()) << "orientation words are case-sensitive";
  none->grab();
  CFFSliderCtrl* cramped = Make("size = 8, 20\nbitmap_thumb = thumb.bmp");
  testing::Press(*cramped, {7, 10});
  testing::Release(*cramped, {7, 10});
  EXPECT_EQ(cramped->GetPos(), 0) << "a channel no longer than the thumb does not position";
  cramped->grab();
  CFFSliderCtrl* thumbless = Make("size = 110, 20\nbitmap_background = back.bmp");
  thumbless->SetPos(50);
  EXPECT_EQ(GreenCentre(*thumbless, 10), -1) << "no thumb picture, no thumb";
}

TEST(SliderDrawImage, TransparentColourAndStretch) {
  QImage target = testing::SolidImage(20, 10, Qt::blue);
  // Stretched to 20 columns, the black pixel fills 0 to 9 and is left out, while the red one fills
  // 10 to 19.
  QImage source = testing::SolidImage(2, 1, Qt::black);
  source.setPixel(1, 0, qRgb(255, 0, 0));
  {
    // The inner scope ends the painter before the target's pixels are read.
    QPainter painter(&target);
    CFFSliderCtrl::DrawImage(painter, QRect(0, 0, 20, 10), source, source.rect(), QColor(Qt::black));
    CFFSliderCtrl::DrawImage(painter, QRect(0, 0, 0, 10), source, source.rect(), std::nullopt);
  }
  EXPECT_EQ(QColor(target.pixel(2, 5)), QColor(Qt::blue));
  EXPECT_EQ(QColor(target.pixel(17, 5)), QColor(Qt::red));
}

}  // namespace
}  // namespace vocilex

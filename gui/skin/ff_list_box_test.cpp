/*
 * Loads a small skin into a CDvListBox with five items and checks row colours, hovering, click
 * signals, wrapping and insertion. Text and background share a colour in each state, so one
 * sampled pixel tells a row's state even where it hits a letter. Tests that click move the mouse
 * onto the row first, because the list reports presses for its current item.
 */
#include "gui/skin/ff_list_box.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "gui/skin/testing/skin_fixture.h"

namespace vocilex {
namespace {

using testing::PixelOf;

const QColor kBack(1, 2, 3), kSelBack(0, 0, 120), kCurBack(0, 120, 0), kButton(200, 0, 200);

// The list belongs to parent_, which deletes it. It is created and filled before parent_ is shown,
// so it becomes visible together with its parent.
class FunSoundListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skin_.Picture("menu.bmp", 16, 10, kButton);
    parent_.resize(300, 300);
    list_ = new CDvListBox(&parent_);
    CSkinParser& parser = skin_.Open(
        "[EmList]\nposition = 5, 6\nsize = 120, 200\ncolor_background = 1, 2, 3\ncolor_foreground = 1, 2, 3\n"
        "color_selbg = 0, 0, 120\ncolor_sel = 0, 0, 120\ncolor_currbg = 0, 120, 0\ncolor_curr = 0, 120, 0\n"
        "max_items = 5\n\n[EmoticConfig]\nsize = 16, 10\nbitmap_up = menu.bmp\n");
    ASSERT_TRUE(list_->LoadSkin(parser, "[EmList]"));
    for (const char* name : {"one", "two", "three", "four", "five"}) list_->InsertItem(-1, name);
    parent_.show();
  }
  // A point inside the item, left of where the menu button appears.
  QPoint In(int item) const { return list_->ItemRect(item).topLeft() + QPoint(3, 3); }
  // The sample point lies 3 pixels inside the row's corner, far to the left of the menu button, so
  // the button never hides the row colour.
  QColor ItemColour(int item) { return PixelOf(*list_, In(item).x(), In(item).y()); }

  testing::SkinFolder skin_;
  QWidget parent_;
  CDvListBox* list_ = nullptr;
};

TEST_F(FunSoundListTest, SkinAndItemColours) {
  EXPECT_EQ(list_->geometry(), QRect(5, 6, 120, 200));
  EXPECT_EQ(list_->MaxItems(), 5);
  list_->SetItemSel(0, true);
  list_->SetItemSel(3, true);
  // Item 3 is now both selected and current, while item 0 is just selected, which separates the
  // two rules.
  list_->SetCurrentItem(3);
  EXPECT_EQ(ItemColour(0), kSelBack);
  EXPECT_EQ(ItemColour(1), kBack);
  EXPECT_EQ(ItemColour(3), kCurBack) << "the current item wins over the selection";
  // Relies on the five rows ending above y = 195 in the 200 pixel high list.
  EXPECT_EQ(PixelOf(*list_, 60, 195), kBack) << "below the items";
  list_->SetItemSel(-1, false);
  EXPECT_FALSE(list_->GetSel(0));
}

TEST_F(FunSoundListTest, HoverMovesTheCurrentItemAndItsMenuButton) {
  testing::MoveTo(*list_, In(1));
  EXPECT_EQ(list_->CurrentItem(), 1);
  testing::MoveTo(*list_, In(2));
  EXPECT_EQ(list_->CurrentItem(), 2);
  ASSERT_TRUE(list_->ButtonShown());
  const QRect item = list_->ItemRect(2);
  // With a list width of 120 and a 16 pixel button, the left edge is expected at 119 + 1 - 16 =
  // 104, level with the top of the row.
  EXPECT_EQ(list_->ConfigButton().geometry(), QRect(item.right() + 1 - 16, item.top(), 16, 10));
  EXPECT_EQ(ItemColour(2), kCurBack);
  EXPECT_EQ(ItemColour(1), kBack);
  EXPECT_EQ(PixelOf(*list_, item.right() - 2, item.top() + 2), kButton);

  // Still inside the list but under the last row: the button disappears while item 2 remains
  // current. The Leave event further down is what clears it.
  testing::MoveTo(*list_, {10, 190});
  EXPECT_FALSE(list_->ButtonShown()) << "below the last item";
  EXPECT_EQ(list_->CurrentItem(), 2);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(list_, &leave);
  EXPECT_EQ(list_->CurrentItem(), -1);
}

TEST_F(FunSoundListTest, ClicksReportWithoutSelecting) {
  QSignalSpy items(list_, &CDvListBox::itemClicked);
  QSignalSpy menus(list_, &CDvListBox::configClicked);
  testing::MoveTo(*list_, In(3));
  // The press alone reports the item. The move before it is needed to make item 3 current.
  testing::Press(*list_, In(3));
  ASSERT_EQ(items.count(), 1);
  EXPECT_EQ(items.at(0).at(0).toInt(), 3);
  EXPECT_FALSE(list_->GetSel(3));
  // Sent to the button itself, so the list gets no press and the item count stays at 1.
  testing::Click(list_->ConfigButton(), {4, 4});
  ASSERT_EQ(menus.count(), 1);
  EXPECT_EQ(menus.at(0).at(0).toInt(), 3);
  EXPECT_EQ(menus.at(0).at(1).toPoint(), list_->ConfigButton().mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(items.count(), 1);
}

// Reloads the list with white text on black so that text pixels can be found. This skin has no
// menu button section, and the load must succeed all the same.
TEST_F(FunSoundListTest, LongNamesWrapAtAWordInsteadOfEndingInAnEllipsis) {
  CSkinParser& parser = skin_.Open(
      "[EmList]\nposition = 5, 6\nsize = 150, 200\ncolor_background = 0, 0, 0\ncolor_foreground = 255, 255, 255\n"
      "font = DejaVu Sans,-14\n");
  ASSERT_TRUE(list_->LoadSkin(parser, "[EmList]"));
  list_->ResetContent();
  // The long second word can't fit beside the first in 150 pixels less the side margins, so it
  // wraps to a second line, which the row must cut off.
  list_->InsertItem(-1, "Wolf WWWWWWWWWWWWWWWWWWWWWWWW");
  list_->InsertItem(-1, "Owl");
  const QImage image = list_->grab().toImage();
  const QRect row = list_->ItemRect(0);
  int right = -1, bottom = -1;
  // Finds the rightmost and lowest bright pixel in the first row, that is, the extent of the text
  // really drawn.
  for (int y = row.top(); y <= row.bottom(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGreen(image.pixel(x, y)) > 100) {
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  const QFontMetrics metrics(list_->font());
  // 8 is the left text margin in the row, so nothing may reach past the end of the first word,
  // with one pixel of tolerance.
  EXPECT_LE(right, 8 + metrics.horizontalAdvance("Wolf") + 1) << "only the first word on the row";
  // The bound is the bottom of the first text line: a row of 24 with a font height of 16 gives 20.
  EXPECT_LT(bottom, row.top() + (row.height() + metrics.height()) / 2) << "nothing of a second line peeks in";
}

TEST_F(FunSoundListTest, InsertOutOfRangeAndReset) {
  // Five items accept indices up to 5, so 9 is refused and nothing is inserted.
  EXPECT_EQ(list_->InsertItem(9, "x"), -1);
  EXPECT_EQ(list_->InsertItem(0, "zero"), 0);
  EXPECT_EQ(list_->ItemText(1), "one");
  list_->ResetContent();
  EXPECT_EQ(list_->GetCount(), 0);
  // Index 0 was valid before the reset, so this shows that the range check follows the emptied
  // list.
  EXPECT_FALSE(list_->SetItemSel(0, true));
}

}  // namespace
}  // namespace vocilex

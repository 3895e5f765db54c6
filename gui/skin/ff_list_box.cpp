/*
 * Draws a scrollable column of equally high text rows and, in the derived list, tracks the row
 * under the mouse and places a menu button on it. Row geometry comes from ItemRect alone, so
 * painting, hit testing and button placement agree on topIndex_ and the font height. Mouse moves
 * set the current item first, and presses then act on that current item, so a press depends on the
 * hover before it. Loading a skin fills the fields and ends in the virtual ApplySkin, which puts
 * them into effect.
 */
#include "gui/skin/ff_list_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "gui/skin/skin_parser.h"

namespace vocilex {

// WA_OpaquePaintEvent stops Qt from erasing the background first, so paintEvent has to cover the
// whole widget itself. NoFocus keeps clicks on the list from taking the keyboard focus.
CFFListBox::CFFListBox(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Starts from the widget's present geometry, so a section without position or size leaves it in
// place. Returns false for a missing section or refused geometry, in both cases before ApplySkin
// runs.
bool CFFListBox::LoadSkin(CSkinParser& parser, const std::string& section) {
  if (!parser.FindSection(section)) return false;
  x_ = x();
  y_ = y();
  width_ = width();
  height_ = height();
  int ignored1 = 0, ignored2 = 0;
  while (parser.ReadEntry()) {
    // Each getter returns true when the entry was its own, and the || chain stops there. An entry
    // that none of them knows is passed over.
    parser.GetPositions("position", x_, y_, ignored1, ignored2) || parser.GetSize("size", width_, height_) ||
        parser.GetColor("color_background", backColour_) || parser.GetColor("color_foreground", textColour_) ||
        parser.GetColor("color_selbg", selBackColour_) || parser.GetColor("color_sel", selTextColour_) ||
        parser.GetColor("color_currbg", curBackColour_) || parser.GetColor("color_curr", curTextColour_) ||
        parser.GetFont("font", font_);
  }
  if (!parser.AcceptGeometry(x_, y_, width_, height_)) return false;
  return ApplySkin();
}

// Without a font key the widget keeps the font it has. Row heights follow the font, so the whole
// list is repainted.
bool CFFListBox::ApplySkin() {
  if (font_) setFont(*font_);
  setGeometry(x_, y_, width_, height_);
  update();
  return true;
}

// The 8 extra pixels become a margin of 4 above and below the text: a font height of 16 gives rows
// of 24.
int CFFListBox::ItemHeight() const { return fontMetrics().height() + 8; }

// topIndex_ is never negative, so the first test also rejects negative indices. With topIndex_ 2
// and rows of 24, item 5 starts at y = 72. Rows below the visible area still get a rectangle.
QRect CFFListBox::ItemRect(int index) const {
  if (index < topIndex_ || index >= GetCount()) return QRect();
  return QRect(0, (index - topIndex_) * ItemHeight(), width(), ItemHeight());
}

int CFFListBox::ItemAt(const QPoint& point) const {
  for (int i = topIndex_; i < GetCount(); ++i) {
    if (ItemRect(i).contains(point)) return i;
  }
  return -1;
}

// Both rows need repainting, since the old one loses the current colours and the new one gains
// them. The index is stored without a range check, so callers pass -1 or an existing item.
void CFFListBox::SetCurrentItem(int index) {
  if (current_ != -1) update(ItemRect(current_));
  if (index != -1) update(ItemRect(index));
  current_ = index;
}

bool CFFListBox::SetItemSel(int index, bool select) {
  // Tested before the range check, which would otherwise reject -1 as out of range.
  if (index == -1) {
    for (Item& item : items_) item.selected = select;
    update();
    return true;
  }
  if (index < 0 || index >= GetCount()) return false;
  items_[index].selected = select;
  update(ItemRect(index));
  return true;
}

bool CFFListBox::GetSel(int index) const { return index >= 0 && index < GetCount() && items_[index].selected; }

int CFFListBox::InsertItem(int index, const QString& text) {
  if (index == -1) index = GetCount();
  // An index equal to the count is valid and appends: with five items 5 is accepted and 6 returns
  // -1. Later rows move down, hence the full repaint.
  if (index < 0 || index > GetCount()) return -1;
  items_.insert(items_.begin() + index, Item{text, false});
  update();
  return index;
}

// The current item and scroll position are reset with the items, as they would otherwise refer to
// rows that no longer exist.
void CFFListBox::ResetContent() {
  items_.clear();
  current_ = -1;
  topIndex_ = 0;
  update();
}

QString CFFListBox::ItemText(int index) const {
  return index >= 0 && index < GetCount() ? items_[index].text : QString();
}

void CFFListBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), backColour_);
  for (int i = topIndex_; i < GetCount(); ++i) {
    const QRect area = ItemRect(i);
    // Rows are laid out downwards, so once one starts below the bottom edge the rest are out of
    // sight too. A row that is partly visible is still drawn.
    if (area.top() >= height()) break;
    const bool isCurrent = i == current_;
    const QColor& text = isCurrent ? curTextColour_ : items_[i].selected ? selTextColour_ : textColour_;
    const QColor& back = isCurrent ? curBackColour_ : items_[i].selected ? selBackColour_ : backColour_;
    painter.fillRect(area, back);
    painter.setPen(text);
    // A little inner margin; the first line sits in the middle of the row, and a name too long
    // for one line wraps at a word. Only whole lines show: the row cuts off the rest.
    const int margin = (ItemHeight() - fontMetrics().height()) / 2;
    // With font height and line spacing of 16, a row is 24 high and the margin 4, so (24 - 4) / 16
    // gives one line. The clip below then ends at 4 + 16 = 20, hiding the 4 pixels where a second
    // line would begin to show.
    const int lines = std::max(1, (area.height() - margin) / std::max(1, fontMetrics().lineSpacing()));
    painter.save();
    painter.setClipRect(
        area.adjusted(0, 0, 0, std::min(0, margin + lines * fontMetrics().lineSpacing() - area.height())));
    painter.drawText(area.adjusted(8, margin, -8, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, items_[i].text);
    painter.restore();
  }
}

// Scrolls one row per event, whatever the size of the delta. The limit keeps the last page full:
// 200 pixels with rows of 24 show 8 whole rows, so 10 items scroll to a top index of 2 at most.
void CFFListBox::wheelEvent(QWheelEvent* event) {
  const int visible = std::max(1, height() / std::max(1, ItemHeight()));
  const int lastTop = std::max(0, GetCount() - visible);
  const int step = event->angleDelta().y() > 0 ? -1 : event->angleDelta().y() < 0 ? 1 : 0;
  const int top = std::clamp(topIndex_ + step, 0, lastTop);
  if (top != topIndex_) {
    topIndex_ = top;
    update();
  }
}

// The button is a member and also a Qt child of the list. Members are destroyed before the QWidget
// base, so it has left the parent by the time the base deletes its children. Mouse tracking is
// needed to get moves with no button held.
CDvListBox::CDvListBox(QWidget* parent) : CFFListBox(parent), configButton_(ButtonKind::Push, this, kConfigButtonId) {
  setMouseTracking(true);
  configButton_.hide();
  connect(&configButton_, &CFFButton::clicked, this, &CDvListBox::ConfigClick);
}

bool CDvListBox::LoadSkin(CSkinParser& parser, const std::string& section) {
  // Reset first, so that reloading a skin without max_items doesn't keep the previous limit.
  maxItems_ = -1;
  if (!parser.FindSection(section)) return false;
  while (parser.ReadEntry()) parser.GetValue("max_items", maxItems_);
  // The result is ignored: a skin without this section still loads the list.
  configButton_.LoadSkin(parser, "[EmoticConfig]");
  configButton_.hide();
  // Finds the list's section again, because the parser has moved on, and reads its remaining keys.
  // The base calls the virtual ApplySkin, so the override below runs as part of this load.
  return CFFListBox::LoadSkin(parser, section);
}

bool CDvListBox::ApplySkin() {
  configButton_.ApplySkin();
  // buttonShown_ decides the visibility, whatever the button's own ApplySkin left.
  configButton_.setVisible(buttonShown_);
  return CFFListBox::ApplySkin();
}

void CDvListBox::ShowButton(bool show) {
  if (!show || CurrentItem() == -1) {
    configButton_.hide();
    buttonShown_ = false;
    return;
  }
  const QRect item = ItemRect(CurrentItem());
  const QSize size = configButton_.size();
  // QRect::right() is the last column inside the row, hence the + 1: in a row 120 wide a 16 pixel
  // button goes to x = 104 and ends flush with the edge.
  configButton_.move(item.right() + 1 - size.width(), item.top());
  configButton_.update();
  configButton_.show();
  configButton_.raise();
  buttonShown_ = true;
}

void CDvListBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // With a button held, Qt keeps sending moves from outside the widget. They count as leaving the
  // list.
  if (!rect().contains(point)) {
    SetCurrentItem(-1);
    ShowButton(false);
    return;
  }
  const int index = ItemAt(point);
  // Over the empty space below the rows the button goes, but the current item stays.
  if (index == -1) {
    ShowButton(false);
    return;
  }
  if (index != CurrentItem()) SetCurrentItem(index);
  ShowButton(true);
}

void CDvListBox::leaveEvent(QEvent*) {
  // Moving onto the menu button, a child, is no leave: Qt reports leaves only for the list's
  // whole area.
  SetCurrentItem(-1);
  ShowButton(false);
}

// Looks at the current item and not at ItemAt, so a press reports a row that hovering has already
// made current.
void CDvListBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  if (configButton_.geometry().contains(point)) {
    ConfigClick();
  } else if (CurrentItem() != -1 && ItemRect(CurrentItem()).contains(point)) {
    emit itemClicked(CurrentItem());
  }
}

// Reached both from the button's clicked signal and from a press that the list itself receives
// over the button's area.
void CDvListBox::ConfigClick() {
  if (CurrentItem() == -1) return;
  emit configClicked(CurrentItem(), configButton_.mapToGlobal(QPoint(0, 0)));
}

}  // namespace vocilex

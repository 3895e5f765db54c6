/*
 * Keeps a list of texts and uses the control's value as the index of the current one. A left click
 * opens the frame's popup and hands its answer to choose, which changes the value between
 * beginEdit and endEdit and reports it; setCurrent only sets the value.
 */
#include "platform/editor/displays.h"
#include "platform/editor/frame.h"

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                         CBitmap* backgroundWhenClicked, long style)
    : CParamDisplay(size, background, style), backgroundWhenClicked_(backgroundWhenClicked) {
  this->listener = listener;
  this->tag = tag;
  setMouseEnabled(true);
  if (backgroundWhenClicked_ != nullptr) backgroundWhenClicked_->remember();
  value = 0.0f;
}

COptionMenu::~COptionMenu() {
  if (backgroundWhenClicked_ != nullptr) backgroundWhenClicked_->forget();
}

bool COptionMenu::addEntry(const char* text) {
  if (text == nullptr) return false;
  entries_.emplace_back(text);
  // The range follows the list: three entries make it 0 to 2.
  vmax = static_cast<float>(entries_.size() - 1);
  setDirty();
  return true;
}

const char* COptionMenu::getEntry(long index) const {
  return index >= 0 && index < getNbEntries() ? entries_[index].c_str() : nullptr;
}

bool COptionMenu::setCurrent(long index) {
  if (index < 0 || index >= getNbEntries()) return false;
  setValue(static_cast<float>(index));
  return true;
}

long COptionMenu::getCurrent() const {
  // Rounds to the nearest entry, so 1.6 gives 2. An empty list gives -1, for which getEntry
  // answers null and draw shows no text.
  const long index = static_cast<long>(value + 0.5f);
  return index >= 0 && index < getNbEntries() ? index : -1;
}

void COptionMenu::removeAllEntry() {
  entries_.clear();
  value = 0.0f;
  vmax = 0.0f;
  setDirty();
}

void COptionMenu::draw(CDrawContext* context) {
  const char* entry = getEntry(getCurrent());
  drawText(context, entry != nullptr ? entry : "");
}

bool COptionMenu::choose(CDrawContext* context, long index) {
  // Checked before beginEdit, so an answer from the popup that names no entry starts no edit and
  // reports nothing.
  if (index < 0 || index >= getNbEntries()) return false;
  beginEdit();
  value = static_cast<float>(index);
  setDirty();
  valueChangedByUser(context);
  endEdit();
  return true;
}

void COptionMenu::mouse(CDrawContext* context, CPoint&, long buttons) {
  if (!(buttons & kLButton) || frame == nullptr || entries_.empty()) return;
  choose(context, frame->popupMenu(size, entries_, getCurrent(), font_));
}

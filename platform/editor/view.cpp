/*
 * Default behaviour of views, and the value, listener and bitmap handling that controls share. A
 * user's change passes through takeValue, which stores it, marks the control dirty and tells the
 * listener, while setValue does the same without telling. Edit brackets go to the frame and do
 * nothing without one.
 */
#include "platform/editor/view.h"

#include "platform/editor/frame.h"

CView::CView(const CRect& size) : size(size) {}

CView::~CView() = default;

void CView::draw(CDrawContext*) {}

void CView::mouse(CDrawContext*, CPoint&, long) {}

bool CView::onKeyDown(unsigned long, const char*) { return false; }

void CView::looseFocus() {}

void CView::update(CDrawContext* context) {
  if (!isDirty()) return;
  if (frame != nullptr) {
    frame->redrawView(this);
  } else {
    draw(context);
  }
  setDirty(false);
}

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
  setBackground(background);
}

CControl::~CControl() {
  if (background != nullptr) background->forget();
}

void CControl::setBackground(CBitmap* bitmap) {
  // Taken before the old reference is dropped, so setting the same bitmap again cannot release its
  // last one.
  if (bitmap != nullptr) bitmap->remember();
  if (background != nullptr) background->forget();
  background = bitmap;
  setDirty();
}

void CControl::setValue(float newValue) {
  if (newValue == value) return;
  value = newValue;
  setDirty();
}

void CControl::bounceValue() {
  if (value > vmax) value = vmax;
  if (value < vmin) value = vmin;
}

void CControl::valueChangedByUser(CDrawContext* context) {
  if (listener != nullptr) listener->valueChanged(context, this);
}

void CControl::takeValue(CDrawContext* context, float newValue) {
  if (newValue == value) return;
  value = newValue;
  setDirty();
  valueChangedByUser(context);
}

void CControl::toggleByUser(CDrawContext* context) {
  beginEdit();
  // The midpoint itself counts as off: in a range of 0 to 1, 0.5 becomes 1 and 0.6 becomes 0.
  takeValue(context, value > (vmin + vmax) / 2 ? vmin : vmax);
  endEdit();
}

void CControl::idleWhileDragging() {
  if (frame != nullptr) frame->doIdleStuff();
}

void CControl::beginEdit() {
  if (frame != nullptr) frame->beginEdit(tag);
}

void CControl::endEdit() {
  if (frame != nullptr) frame->endEdit(tag);
}

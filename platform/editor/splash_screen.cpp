/*
 * Flips between hidden and shown at each left click, and moves the control's rectangle and the
 * frame's modal view along with the value.
 */
#include "platform/editor/displays.h"
#include "platform/editor/frame.h"

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                             const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), keepSize_(size), toDisplay_(toDisplay), offset_(offset) {}

void CSplashScreen::draw(CDrawContext* context) {
  if (isShown() && background != nullptr) background->draw(context, toDisplay_, offset_);
}

void CSplashScreen::mouse(CDrawContext* context, CPoint&, long buttons) {
  if (!(buttons & kLButton)) return;
  value = isShown() ? 0.0f : 1.0f;
  if (isShown()) {
    // While shown it covers toDisplay and takes every click.
    size = toDisplay_;
    if (frame != nullptr) frame->setModalView(this);
  } else {
    // Without the rectangle from construction, the hidden splash would keep the larger area of
    // toDisplay as its own.
    size = keepSize_;
    if (frame != nullptr) frame->setModalView(nullptr);
  }
  setDirty();
  valueChangedByUser(context);
}

/*
 * Keeps the picture of an editor window current and routes its input. Changes mostly just set
 * dirty flags; idle delivers pending events, repaints the whole frame or the dirty views one by
 * one, and flushes the collected area. pendingFlush_ links these steps: drawing and expose events
 * add to it, flushPending empties it. Presses go to the modal view or else the topmost view under
 * the pointer, keys to the focus view. Without a platform nothing is drawn, though views can still
 * be added and removed.
 */
#include "platform/editor/frame.h"

#include <algorithm>

#include "platform/editor/editor_palette.h"
#include "platform/editor/gui_editor.h"
#include "platform/editor/x11_frame_platform.h"

namespace {

FramePlatformFactory platformFactory = nullptr;

}  // namespace

void CFrame::setPlatformFactory(FramePlatformFactory factory) { platformFactory = factory; }

CFrame::CFrame(const CRect& size, void* parent, AEffGUIEditor* editor) : CView(size), editor_(editor) {
  platform_ = platformFactory != nullptr ? platformFactory(*this, parent) : MakeX11FramePlatform(*this, parent);
  setFrame(this);
}

CFrame::~CFrame() {
  // Views may ask the frame about itself while they go: clear the pointers first.
  modalView_ = nullptr;
  focusView_ = nullptr;
  // The swap empties views_ before the first delete, so a view's destructor that walks the frame
  // finds no half-deleted list. The platform goes last and stays usable for them.
  std::vector<CView*> views;
  views.swap(views_);
  for (CView* view : views) delete view;
  if (background_ != nullptr) background_->forget();
  platform_.reset();
}

void CFrame::setBackground(CBitmap* bitmap) {
  // Taking the new reference before dropping the old one keeps the bitmap alive when the same one
  // is set again.
  if (bitmap != nullptr) bitmap->remember();
  if (background_ != nullptr) background_->forget();
  background_ = bitmap;
  redraw();
}

bool CFrame::addView(CView* view) {
  if (view == nullptr) return false;
  view->setFrame(this);
  view->setDirty();
  views_.push_back(view);
  return true;
}

bool CFrame::removeView(CView* view) {
  auto found = std::find(views_.begin(), views_.end(), view);
  if (found == views_.end()) return false;
  views_.erase(found);
  if (modalView_ == view) modalView_ = nullptr;
  if (focusView_ == view) focusView_ = nullptr;
  delete view;
  redraw();
  return true;
}

CView* CFrame::getView(long index) const { return index >= 0 && index < getNbViews() ? views_[index] : nullptr; }

CDrawContext* CFrame::getDrawContext() { return platform_ ? platform_->context() : nullptr; }

unsigned long CFrame::getWindowId() const { return platform_ ? platform_->windowId() : 0; }

void CFrame::drawBackground(CDrawContext* context, const CRect& area) {
  ++drawCount_;
  context->setFillColor(editorpalette::kBackground);  // shows where art is missing
  context->fillRect(area);
  // The area's corner is also the offset into the bitmap: a patch at (40, 0) gets the background
  // from (40, 0), not from its start.
  if (background_ != nullptr) background_->draw(context, area, CPoint(area.left, area.top));
}

void CFrame::draw(CDrawContext* context) {
  if (context == nullptr) return;
  drawBackground(context, CRect(0, 0, size.width(), size.height()));
  for (CView* view : views_) {
    ++drawCount_;
    view->draw(context);
    view->setDirty(false);
  }
  if (modalView_ != nullptr) {
    ++drawCount_;
    modalView_->draw(context);
  }
  pendingFlush_ = pendingFlush_.united(CRect(0, 0, size.width(), size.height()));
}

void CFrame::redraw() {
  setDirty();
  for (CView* view : views_) view->setDirty();
}

void CFrame::redrawView(CView* view) {
  CDrawContext* context = getDrawContext();
  if (context == nullptr || view == nullptr) return;
  const CRect area = view->getSize();
  context->setClipRect(area);
  drawBackground(context, area);
  ++drawCount_;
  view->draw(context);
  view->setDirty(false);
  // A modal view touching the area has just been painted over and must be drawn again, unless it
  // is the view being redrawn.
  if (modalView_ != nullptr && modalView_ != view && modalView_->getSize().rectOverlap(area)) {
    ++drawCount_;
    modalView_->draw(context);
  }
  context->resetClipRect();
  // united gives one bounding box: redrawing (0, 0, 20, 20) and (40, 0, 60, 20) flushes (0, 0, 60,
  // 20), gap included.
  pendingFlush_ = pendingFlush_.united(area);
}

void CFrame::flushPending() {
  if (platform_ && !pendingFlush_.isEmpty()) platform_->flush(pendingFlush_);
  pendingFlush_ = CRect();
}

void CFrame::idle() {
  if (!platform_) return;
  platform_->pumpEvents();
  if (isDirty()) {
    draw(getDrawContext());
    setDirty(false);
  } else {
    for (CView* view : views_) {
      if (view->isDirty()) redrawView(view);
    }
    if (modalView_ != nullptr && modalView_->isDirty()) redrawView(modalView_);
  }
  flushPending();
}

void CFrame::doIdleStuff() {
  if (platform_) platform_->waitForInput(10);
  // Going through the editor also applies parameter changes during a drag; its idle ends in this
  // frame's idle.
  if (editor_ != nullptr) {
    editor_->doIdleStuff();
  } else {
    idle();
  }
}

void CFrame::setModalView(CView* view) {
  // Repainting everything brings back what the modal view covered. The frame deletes a modal view
  // only if it was also added with addView.
  if (modalView_ != nullptr && view == nullptr) {
    modalView_ = nullptr;
    redraw();
    return;
  }
  modalView_ = view;
  if (view != nullptr) view->setDirty();
}

void CFrame::setFocusView(CView* view) {
  if (focusView_ == view) return;
  CView* previous = focusView_;
  // Set before looseFocus runs, so a view asking for the focus there already sees its successor.
  focusView_ = view;
  if (previous != nullptr) previous->looseFocus();
  if (view != nullptr && platform_) platform_->takeFocus();
}

void CFrame::beginEdit(long index) {
  if (editor_ != nullptr) editor_->beginEdit(index);
}

void CFrame::endEdit(long index) {
  if (editor_ != nullptr) editor_->endEdit(index);
}

long CFrame::popupMenu(const CRect& anchor, const std::vector<std::string>& entries, long selected, CFont font) {
  if (!platform_ || entries.empty()) return -1;
  return platform_->popupMenu(anchor, entries, selected, font);
}

void CFrame::onMouseDown(CPoint where, long buttons) {
  // A drag loop pumps events through idle; a second press inside it is not a new gesture.
  if (inMouse_) return;
  CDrawContext* context = getDrawContext();
  if (context == nullptr) return;
  inMouse_ = true;
  CView* target = modalView_;
  if (target == nullptr) {
    // Backwards, because the view added last is drawn on top and should get the press.
    for (auto view = views_.rbegin(); view != views_.rend(); ++view) {
      if ((*view)->getMouseEnabled() && (*view)->getSize().pointInside(where)) {
        target = *view;
        break;
      }
    }
  }
  if (focusView_ != nullptr && target != focusView_) setFocusView(nullptr);
  if (target != nullptr) target->mouse(context, where, buttons);
  inMouse_ = false;
  flushPending();
}

bool CFrame::onKeyDown(unsigned long keysym, const char* text) {
  const bool used = focusView_ != nullptr && focusView_->onKeyDown(keysym, text);
  flushPending();
  return used;
}

// The picture is kept, so an exposed part is only copied to the screen again; no view redraws.
void CFrame::onExpose(const CRect& area) { pendingFlush_ = pendingFlush_.united(area); }

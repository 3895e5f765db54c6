// Sliders: a handle bitmap moving over a background (track) bitmap. minPos and maxPos are the
// handle's travel in editor pixels: its top edge (vertical) or left edge (horizontal) runs
// from minPos to maxPos. A vertical slider has 0 at the bottom (kBottom) or at the top (kTop);
// a horizontal one at the left (kLeft) or at the right (kRight). A click on the track moves
// the handle's centre to the mouse, a drag follows it, Ctrl-click sets the default value.
#pragma once

#include "platform/editor/view.h"

enum CSliderStyle : long { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

class CSlider : public CControl {
 public:
  CSlider(const CRect& size, CControlListener* listener, long tag, long minPos, long maxPos, CBitmap* handle,
          CBitmap* background, const CPoint& offset, long style, bool vertical);
  ~CSlider() override;

  // Where the handle's top-left corner sits for the control's value.
  CPoint handlePosition() const;
  // The value that puts the handle's leading edge at pixel (clamped to [min, max]).
  float valueAtHandleEdge(long pixel) const;
  void setOffsetHandle(const CPoint& offset) { handleOffset_ = offset; }
  void setFreeClick(bool state) { freeClick_ = state; }

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;

 private:
  long handleExtent() const;
  bool zeroAtStart() const;  // value 0 at minPos

  long minPos_;
  long maxPos_;
  CBitmap* handle_;
  CPoint offset_;
  CPoint handleOffset_;
  long style_;
  bool vertical_;
  bool freeClick_ = true;
};

class CVerticalSlider : public CSlider {
 public:
  CVerticalSlider(const CRect& size, CControlListener* listener, long tag, long minPos, long maxPos, CBitmap* handle,
                  CBitmap* background, const CPoint& offset = CPoint(0, 0), long style = kBottom)
      : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset, style, true) {}
};

class CHorizontalSlider : public CSlider {
 public:
  CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, long minPos, long maxPos, CBitmap* handle,
                    CBitmap* background, const CPoint& offset = CPoint(0, 0), long style = kLeft)
      : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset, style, false) {}
};

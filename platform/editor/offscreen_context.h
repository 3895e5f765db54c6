// A picture to draw into away from the screen, then copy into another context in one step
// (for views that are expensive to build and cheap to show). GUI thread only.
#pragma once

#include <cairo.h>

#include "platform/editor/bitmap.h"
#include "platform/editor/cairo_draw_context.h"

class COffscreenContext : public CairoDrawContext {
 public:
  // width x height pixels, filled with backgroundColor.
  COffscreenContext(long width, long height, const CColor& backgroundColor = kBlackCColor);
  ~COffscreenContext() override;

  long getWidth() const { return width_; }
  long getHeight() const { return height_; }
  // Draws the picture, from source on, into destRect of dest.
  void copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& source = CPoint(0, 0));
  // The picture as a bitmap (the context keeps its reference).
  CBitmap* bitmap() const { return bitmap_; }

 private:
  COffscreenContext(CBitmap* bitmap, long width, long height);

  CBitmap* bitmap_;
  long width_;
  long height_;
};

// CDrawContext over a cairo context: what real editors and offscreen pictures draw with.
#pragma once

#include <cairo.h>

#include "platform/editor/draw_context.h"

class CairoDrawContext : public CDrawContext {
 public:
  // Takes its own reference to cr.
  explicit CairoDrawContext(cairo_t* cr);
  ~CairoDrawContext() override;
  CairoDrawContext(const CairoDrawContext&) = delete;
  CairoDrawContext& operator=(const CairoDrawContext&) = delete;

  void lineTo(const CPoint& point) override;
  void drawRect(const CRect& rect) override;
  void fillRect(const CRect& rect) override;
  void drawEllipse(const CRect& rect) override;
  void fillEllipse(const CRect& rect) override;
  void drawString(const char* text, const CRect& rect, CHoriTxtAlign align) override;
  void drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& source, float alpha) override;
  void setClipRect(const CRect& rect) override;
  void resetClipRect() override;

  cairo_t* cairo() { return cr_; }

  // The face and pixel size a kit font draws with.
  static const char* fontFace(CFont font);
  static double fontPixels(CFont font);

 private:
  void applyColor(const CColor& color);
  void applyOperator();

  cairo_t* cr_;
  bool clipped_ = false;
};

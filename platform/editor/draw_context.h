// Where views draw, and where a control's drag loop reads the mouse. CDrawContext keeps the
// pen state (colours, line width, font) and leaves the drawing to its subclass: the cairo one
// behind every real editor and offscreen picture, and a recording one in the headless tests.
// GUI thread only.
#pragma once

#include "platform/editor/geometry.h"

class CBitmap;

// getMouseButtons bits.
enum CButton : long {
  kLButton = 1,
  kMButton = 2,
  kRButton = 4,
  kShift = 8,
  kControl = 16,
  kAlt = 32,
};

enum CFont {
  kSystemFont = 0,
  kNormalFontVeryBig,
  kNormalFontBig,
  kNormalFont,
  kNormalFontSmall,
  kNormalFontSmaller,
  kNormalFontVerySmall,
  kSymbolFont,
};

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

// kCopyMode paints over; kOrMode adds light (used for glows); kXorMode inverts.
enum CDrawMode { kCopyMode = 0, kOrMode, kXorMode };

class CDrawContext {
 public:
  virtual ~CDrawContext() = default;

  void setFrontColor(const CColor& color) { frontColor = color; }
  CColor getFrontColor() const { return frontColor; }
  void setFillColor(const CColor& color) { fillColor = color; }
  CColor getFillColor() const { return fillColor; }
  void setFontColor(const CColor& color) { fontColor = color; }
  CColor getFontColor() const { return fontColor; }
  void setLineWidth(long width) { lineWidth = width > 0 ? width : 1; }
  long getLineWidth() const { return lineWidth; }
  void setDrawMode(CDrawMode mode) { drawMode = mode; }
  CDrawMode getDrawMode() const { return drawMode; }
  // size 0 takes the font's own size.
  void setFont(CFont font, long size = 0) {
    this->font = font;
    fontSize = size;
  }
  CFont getFont() const { return font; }
  long getFontSize() const { return fontSize; }

  virtual void moveTo(const CPoint& point) { penLocation = point; }
  virtual void lineTo(const CPoint& point) = 0;
  virtual void drawRect(const CRect& rect) = 0;  // a frame in the front colour
  virtual void fillRect(const CRect& rect) = 0;  // the fill colour
  virtual void drawEllipse(const CRect& rect) = 0;
  virtual void fillEllipse(const CRect& rect) = 0;
  virtual void drawString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText) = 0;
  // Copies the part of the bitmap that starts at source into dest; a bitmap that did not
  // load draws nothing.
  virtual void drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& source, float alpha = 1.0f) = 0;
  // Limits drawing to rect until resetClipRect.
  virtual void setClipRect(const CRect& rect) = 0;
  virtual void resetClipRect() = 0;

  // The mouse as a drag loop sees it now: buttons (CButton bits) and the location in editor
  // pixels. A context with no pointer answers no buttons.
  virtual long getMouseButtons() { return 0; }
  virtual void getMouseLocation(CPoint& point) { point = CPoint(); }

 protected:
  CPoint penLocation;
  CColor frontColor = kWhiteCColor;
  CColor fillColor = kBlackCColor;
  CColor fontColor = kWhiteCColor;
  long lineWidth = 1;
  CDrawMode drawMode = kCopyMode;
  CFont font = kNormalFont;
  long fontSize = 0;
};

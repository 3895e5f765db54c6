/*
 * Draws lines, shapes, text and bitmaps on a cairo context, using the mode, colours, line width,
 * font and pen position set beforehand. Each drawing call saves the cairo state, sets what it
 * needs, draws and restores, so its operator, source and clip do not reach the next call. The clip
 * rectangle works differently: setClipRect leaves a save open, drawing calls nest inside it, and
 * resetClipRect closes it.
 */
#include "platform/editor/cairo_draw_context.h"

#include <cmath>

#include "platform/editor/bitmap.h"

// Takes its own reference, which the destructor drops, so the caller keeps and releases its own.
CairoDrawContext::CairoDrawContext(cairo_t* cr) : cr_(cairo_reference(cr)) {}

CairoDrawContext::~CairoDrawContext() { cairo_destroy(cr_); }

const char* CairoDrawContext::fontFace(CFont font) { return font == kSymbolFont ? "DejaVu Sans Mono" : "DejaVu Sans"; }

// Supplies the size only when fontSize is not positive; the final return covers values outside the
// listed fonts.
double CairoDrawContext::fontPixels(CFont font) {
  switch (font) {
    case kNormalFontVeryBig: return 18.0;
    case kNormalFontBig: return 14.0;
    case kSystemFont:
    case kNormalFont: return 12.0;
    case kNormalFontSmall: return 9.0;
    case kNormalFontSmaller: return 8.0;
    case kNormalFontVerySmall: return 7.0;
    case kSymbolFont: return 12.0;
  }
  return 12.0;
}

void CairoDrawContext::applyColor(const CColor& color) {
  cairo_set_source_rgba(cr_, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

void CairoDrawContext::applyOperator() {
  switch (drawMode) {
    // OVER rather than SOURCE, so translucent colours and bitmap alpha blend with what is already
    // there.
    case kCopyMode: cairo_set_operator(cr_, CAIRO_OPERATOR_OVER); break;
    case kOrMode: cairo_set_operator(cr_, CAIRO_OPERATOR_ADD); break;
    // On opaque pixels, drawing white twice brings the old picture back: a channel of 0.3 becomes
    // 0.7, then 0.3 again.
    case kXorMode: cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE); break;
  }
}

void CairoDrawContext::lineTo(const CPoint& point) {
  // Half-pixel positions keep one-pixel lines on one row of pixels.
  const double shift = (lineWidth % 2) ? 0.5 : 0.0;
  cairo_save(cr_);
  applyOperator();
  applyColor(frontColor);
  cairo_set_line_width(cr_, static_cast<double>(lineWidth));
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr_, penLocation.h + shift, penLocation.v + shift);
  cairo_line_to(cr_, point.h + shift, point.v + shift);
  cairo_stroke(cr_);
  cairo_restore(cr_);
  // Stores the unshifted point, so chained lines join and the half pixel does not add up.
  penLocation = point;
}

void CairoDrawContext::drawRect(const CRect& rect) {
  if (rect.isEmpty()) return;
  const double half = lineWidth / 2.0;
  cairo_save(cr_);
  applyOperator();
  applyColor(frontColor);
  cairo_set_line_width(cr_, static_cast<double>(lineWidth));
  // Cairo centres a stroke on its path, so the path is inset by half the line width. With width 1,
  // a box from 0 to 10 gets a path from 0.5 to 9.5 and the line stays inside.
  cairo_rectangle(cr_, rect.left + half, rect.top + half, rect.width() - lineWidth, rect.height() - lineWidth);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void CairoDrawContext::fillRect(const CRect& rect) {
  if (rect.isEmpty()) return;
  cairo_save(cr_);
  applyOperator();
  applyColor(fillColor);
  cairo_rectangle(cr_, rect.left, rect.top, rect.width(), rect.height());
  cairo_fill(cr_);
  cairo_restore(cr_);
}

namespace {

// Builds a unit circle scaled to the rectangle less the inset; adds no path when nothing is left
// after the inset.
void EllipsePath(cairo_t* cr, const CRect& rect, double inset) {
  const double w = rect.width() - 2 * inset;
  const double h = rect.height() - 2 * inset;
  if (w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, rect.left + inset + w / 2, rect.top + inset + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // Restored before the caller strokes: the path keeps its shape, while the line width is not
  // stretched by the scale.
  cairo_restore(cr);
}

}  // namespace

void CairoDrawContext::drawEllipse(const CRect& rect) {
  cairo_save(cr_);
  applyOperator();
  applyColor(frontColor);
  cairo_set_line_width(cr_, static_cast<double>(lineWidth));
  EllipsePath(cr_, rect, lineWidth / 2.0);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void CairoDrawContext::fillEllipse(const CRect& rect) {
  cairo_save(cr_);
  applyOperator();
  applyColor(fillColor);
  EllipsePath(cr_, rect, 0);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void CairoDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align) {
  if (text == nullptr || *text == 0 || rect.isEmpty()) return;
  cairo_save(cr_);
  // Text too long for the rectangle is cut at its edges.
  cairo_rectangle(cr_, rect.left, rect.top, rect.width(), rect.height());
  cairo_clip(cr_);
  applyOperator();
  applyColor(fontColor);
  const bool bold = font == kNormalFontBig || font == kNormalFontVeryBig;
  cairo_select_font_face(cr_, fontFace(font), CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, fontSize > 0 ? static_cast<double>(fontSize) : fontPixels(font));
  // Measured after face and size are set, since cairo uses the current font.
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, text, &extents);
  cairo_font_extents_t fontExtents;
  cairo_font_extents(cr_, &fontExtents);
  double x = rect.left + 2;
  // With left 10, width 100 and an advance of 40, centred text starts at 40 and right-aligned text
  // at 68.
  if (align == kCenterText) x = rect.left + (rect.width() - extents.x_advance) / 2.0;
  if (align == kRightText) x = rect.right - 2 - extents.x_advance;
  // Centre the font's ascent over the rectangle's middle, on a whole pixel.
  const double y = std::round(rect.top + (rect.height() + fontExtents.ascent - fontExtents.descent) / 2.0);
  cairo_move_to(cr_, std::round(x), y);
  cairo_show_text(cr_, text);
  cairo_restore(cr_);
}

void CairoDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& source, float alpha) {
  if (!bitmap.isLoaded() || dest.isEmpty()) return;
  cairo_save(cr_);
  applyOperator();
  cairo_rectangle(cr_, dest.left, dest.top, dest.width(), dest.height());
  cairo_clip(cr_);
  // Places the surface so that the source point lands on the corner of dest: for left 50 and
  // source.h 20 its origin is at 30. The picture is not scaled; the clip above cuts it to dest.
  cairo_set_source_surface(cr_, bitmap.surface(), dest.left - source.h, dest.top - source.v);
  if (alpha >= 1.0f) {
    cairo_paint(cr_);
  } else {
    cairo_paint_with_alpha(cr_, alpha);
  }
  cairo_restore(cr_);
}

void CairoDrawContext::setClipRect(const CRect& rect) {
  // Closes an earlier clip first, as cairo would otherwise intersect the two; at most one save
  // stays open.
  resetClipRect();
  cairo_save(cr_);
  cairo_rectangle(cr_, rect.left, rect.top, rect.width(), rect.height());
  cairo_clip(cr_);
  clipped_ = true;
}

void CairoDrawContext::resetClipRect() {
  // Without this check, a call with no clip set would make an unmatched restore, which puts the
  // cairo context into an error state.
  if (!clipped_) return;
  cairo_restore(cr_);
  clipped_ = false;
}

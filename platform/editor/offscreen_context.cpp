/*
 * Pairs a cairo image surface, held in a CBitmap, with a context that draws into it. The public
 * constructor creates the bitmap and passes it to the private one, which keeps that reference
 * until the destructor.
 */
#include "platform/editor/offscreen_context.h"

#include <algorithm>

namespace {

cairo_surface_t* NewSurface(long width, long height) {
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::max(1L, width)),
                                    static_cast<int>(std::max(1L, height)));
}

}  // namespace

COffscreenContext::COffscreenContext(long width, long height, const CColor& backgroundColor)
    : COffscreenContext(new CBitmap(NewSurface(width, height)), width, height) {
  setFillColor(backgroundColor);
  fillRect(CRect(0, 0, width, height));
}

COffscreenContext::COffscreenContext(CBitmap* bitmap, long width, long height)
    : CairoDrawContext(cairo_create(bitmap->surface())), bitmap_(bitmap), width_(width), height_(height) {
  cairo_destroy(cairo());  // the base took its own reference to the one made above
}

// The base still holds the cairo context here, and that context has its own reference to the
// surface.
COffscreenContext::~COffscreenContext() { bitmap_->forget(); }

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& source) {
  if (dest == nullptr) return;
  cairo_surface_flush(bitmap_->surface());
  dest->drawBitmap(*bitmap_, destRect, source, 1.0f);
}

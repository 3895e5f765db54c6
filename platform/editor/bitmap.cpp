/*
 * Turns PNG bytes in memory into a cairo image surface and passes drawing on to the draw context.
 * Both PNG constructors go through decode(), which feeds cairo by way of ReadPng; the surface
 * constructor skips that step. The surface and its size are set together, after cairo's status
 * check, so a failure leaves the null and zero defaults.
 */
#include "platform/editor/bitmap.h"

#include <cstring>

#include "platform/editor/draw_context.h"
#include "platform/editor/keep_loaded.h"

namespace {

struct PngReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t offset;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  // Comparing with the bytes left avoids a sum that could overflow: at offset 90 of 100, a request
  // for 10 is served and one for 11 fails.
  if (length > reader->size - reader->offset) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, reader->data + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CBitmap::CBitmap(long resourceId) : resourceId_(resourceId) { decode(FindEditorResource(resourceId)); }

CBitmap::CBitmap(EditorResource png) { decode(png); }

// Ownership passes here even for a surface in an error state, which is destroyed at once.
CBitmap::CBitmap(cairo_surface_t* surface) {
  if (surface == nullptr) return;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  surface_ = surface;
  width_ = cairo_image_surface_get_width(surface);
  height_ = cairo_image_surface_get_height(surface);
}

CBitmap::~CBitmap() {
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

void CBitmap::decode(EditorResource png) {
  if (png.data == nullptr || png.size == 0) return;
  xeditor::KeepCairoLoaded();
  PngReader reader{png.data, png.size, 0};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);  // cairo hands out an error surface; it must go too
    return;
  }
  surface_ = surface;
  width_ = cairo_image_surface_get_width(surface);
  height_ = cairo_image_surface_get_height(surface);
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
  if (context != nullptr) context->drawBitmap(*this, rect, offset, 1.0f);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha) {
  if (context != nullptr) context->drawBitmap(*this, rect, offset, alpha);
}

// The last call destroys the object, so the caller must not touch it afterwards.
void CBitmap::forget() {
  if (--references_ <= 0) delete this;
}

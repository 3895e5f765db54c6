/*
 * Serves the toolkit's bitmap lookups from pictures painted with cairo and encoded to PNG in
 * memory, so no image files are needed. The bytes are function statics built on the first lookup,
 * so the returned pointers stay valid after the call.
 */
#include "platform/editor/testing/test_bitmaps.h"

#include <cairo.h>

#include <vector>

#include "platform/editor/bitmap.h"

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

std::vector<unsigned char> Png(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.2, 0.8, 0.7);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::vector<unsigned char> bytes;
  cairo_surface_write_to_png_stream(surface, Append, &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

}  // namespace

EditorResource FindEditorResource(long resourceId) {
  static const std::vector<unsigned char> strip = Png(20, 200);
  static const std::vector<unsigned char> track = Png(20, 100);
  static const std::vector<unsigned char> handle = Png(16, 10);
  static const unsigned char corrupt[] = "not a picture at all";
  // Must follow strip, since statics initialise in order and this copies its first 60 bytes:
  // enough for the PNG signature, but not the whole picture.
  static const std::vector<unsigned char> truncated(strip.begin(), strip.begin() + 60);
  switch (resourceId) {
    case editortest::kStrip: return {strip.data(), strip.size()};
    case editortest::kTrack: return {track.data(), track.size()};
    case editortest::kHandle: return {handle.data(), handle.size()};
    // sizeof counts the closing zero byte too, so 21 bytes are handed out.
    case editortest::kCorrupt: return {corrupt, sizeof corrupt};
    case editortest::kTruncated: return {truncated.data(), truncated.size()};
    default: return {};
  }
}

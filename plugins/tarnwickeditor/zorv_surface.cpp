#include "plugins/tarnwickeditor/zorv_surface.h"

#include <cstring>

#include "platform/editor/bitmap.h"

namespace tarnwick {
namespace {

struct PngReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t at = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (reader->size - reader->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, reader->data + reader->at, length);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

ZorvPictures::~ZorvPictures() {
  for (auto& [id, surface] : loaded_)
    if (surface != nullptr) cairo_surface_destroy(surface);
}

cairo_surface_t* ZorvPictures::get(long id) {
  const auto found = loaded_.find(id);
  if (found != loaded_.end()) return found->second;
  cairo_surface_t* picture = nullptr;
  const EditorResource png = FindEditorResource(id);
  if (png.data != nullptr && png.size > 0) {
    PngReader reader{png.data, png.size};
    picture = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(picture);
      picture = nullptr;
    }
  }
  loaded_[id] = picture;
  return picture;
}

long ZorvPictures::width(long id) {
  cairo_surface_t* picture = get(id);
  return picture != nullptr ? cairo_image_surface_get_width(picture) : 0;
}

long ZorvPictures::height(long id) {
  cairo_surface_t* picture = get(id);
  return picture != nullptr ? cairo_image_surface_get_height(picture) : 0;
}

}  // namespace tarnwick

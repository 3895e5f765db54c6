/*
 * Loads a picture the first time its id is asked for and keeps the result in a map until the
 * destructor gives the bitmaps up with forget(); both size methods go through the same lookup.
 */
#include "plugins/tarnwickeditor/zorv_surface.h"

#include "platform/editor/bitmap.h"

namespace tarnwick {

ZorvPictures::~ZorvPictures() {
  for (auto& [id, bitmap] : loaded_)
    if (bitmap != nullptr) bitmap->forget();
}

cairo_surface_t* ZorvPictures::get(long id) {
  auto found = loaded_.find(id);
  if (found == loaded_.end()) {
    // Decoded as the toolkit decodes every plug-in's embedded art.
    auto* bitmap = new CBitmap(id);
    if (!bitmap->isLoaded()) {
      bitmap->forget();
      bitmap = nullptr;
    }
    // A failed load is stored as null too, so a missing id is tried once.
    found = loaded_.emplace(id, bitmap).first;
  }
  return found->second != nullptr ? found->second->surface() : nullptr;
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

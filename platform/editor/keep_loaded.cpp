/*
 * Hands KeepLibraryLoaded the address of one function from each library; a once_flag per library
 * makes later or concurrent calls do nothing more.
 */
#include "platform/editor/keep_loaded.h"

#include <X11/Xlib.h>
#include <cairo.h>

#include <mutex>

#include "platform/loader/keep_library_loaded.h"

namespace xeditor {

void KeepCairoLoaded() {
  static std::once_flag once;
  std::call_once(once, [] { vocilex::KeepLibraryLoaded(reinterpret_cast<void*>(&cairo_create)); });
}

void KeepXlibLoaded() {
  static std::once_flag once;
  std::call_once(once, [] { vocilex::KeepLibraryLoaded(reinterpret_cast<void*>(&XOpenDisplay)); });
}

}  // namespace xeditor

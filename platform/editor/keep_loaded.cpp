#include "platform/editor/keep_loaded.h"

#include <X11/Xlib.h>
#include <cairo.h>
#include <dlfcn.h>

#include <mutex>

namespace xeditor {

namespace {

void KeepLibraryOf(void* symbol) {
  Dl_info library;
  if (dladdr(symbol, &library) != 0 && library.dli_fname != nullptr) {
    // Only marks the loaded library; the handle is deliberately never closed.
    dlopen(library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

}  // namespace

void KeepCairoLoaded() {
  static std::once_flag once;
  std::call_once(once, [] { KeepLibraryOf(reinterpret_cast<void*>(&cairo_create)); });
}

void KeepXlibLoaded() {
  static std::once_flag once;
  std::call_once(once, [] { KeepLibraryOf(reinterpret_cast<void*>(&XOpenDisplay)); });
}

}  // namespace xeditor

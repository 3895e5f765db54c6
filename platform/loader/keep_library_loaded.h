// Libraries with process-wide caches (FFTW's planner, cairo's and Xlib's tables) keep them
// until the library itself goes. A host that unloads a plug-in takes such a library with it
// when no one else uses it, and that memory is lost on every reload; kept loaded for the rest
// of the process, the library reuses it instead.
#pragma once

#include <dlfcn.h>

namespace vocilex {

// Marks the already loaded library that holds `symbol` as never to be unloaded.
inline void KeepLibraryLoaded(void* symbol) {
  Dl_info library;
  if (dladdr(symbol, &library) != 0 && library.dli_fname != nullptr) {
    // Only marks the loaded library; the handle is deliberately never closed.
    dlopen(library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

}  // namespace vocilex

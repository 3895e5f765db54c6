// cairo and Xlib keep process-wide caches (pixman's and cairo's global state, font and
// connection tables) until the libraries themselves go. A host that unloads a plug-in takes
// them along when no one else uses them, and that memory is lost on every reload; kept
// loaded for the rest of the process, they reuse it instead.
#pragma once

namespace xeditor {

// Marks the loaded cairo library (and with it what it needs) as never to be unloaded; once.
void KeepCairoLoaded();
// The same for Xlib, before the first connection.
void KeepXlibLoaded();

}  // namespace xeditor

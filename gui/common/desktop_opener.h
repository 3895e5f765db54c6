#pragma once
// Opening a document with the desktop's opener ("xdg-open"), which finds the viewer the user
// chose. Unlike QDesktopServices, which answers as soon as a program started, this also hears
// when the opener itself failed (no viewer for the document, no browser on the desktop).
// GUI thread only.

#include <QUrl>
#include <functional>

namespace vocilex {

// Runs the opener on the URL without waiting for it. `failed` runs later on the GUI thread when
// the opener is missing from PATH, cannot be started, or ends with a failure; it never runs when
// the opener succeeds or is still running when the program ends.
void OpenWithDesktopOpener(const QUrl& url, std::function<void()> failed);

}  // namespace vocilex

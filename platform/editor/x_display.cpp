#include "platform/editor/x_display.h"

#include "platform/editor/keep_loaded.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace xeditor {

namespace {

Display* shared = nullptr;
int references = 0;
int errorCount = 0;

// A busy server may refuse a connection for a moment (its queue of new connections is full:
// EAGAIN); that is worth a few short retries, a missing or wrong server is not.
Display* OpenWithRetries() {
  for (int attempt = 0;; ++attempt) {
    errno = 0;
    Display* display = XOpenDisplay(nullptr);
    if (display != nullptr || errno != EAGAIN || attempt == 4) return display;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * (attempt + 1)));
  }
}

int RecordError(Display*, XErrorEvent*) {
  ++errorCount;
  return 0;
}

}  // namespace

Display* AcquireDisplay() {
  if (shared == nullptr) {
    KeepXlibLoaded();
    KeepCairoLoaded();
    shared = OpenWithRetries();
    if (shared == nullptr) return nullptr;
  }
  ++references;
  return shared;
}

void ReleaseDisplay() {
  if (references <= 0) return;
  if (--references == 0) {
    XCloseDisplay(shared);
    shared = nullptr;
  }
}

int DisplayReferences() { return references; }

XErrorTrap::XErrorTrap(Display* display)
    : display_(display), previous_(XSetErrorHandler(RecordError)), errorsBefore_(errorCount) {}

XErrorTrap::~XErrorTrap() {
  if (display_ != nullptr) XSync(display_, False);
  XSetErrorHandler(previous_);
}

bool XErrorTrap::failed() {
  if (display_ != nullptr) XSync(display_, False);
  return errorCount != errorsBefore_;
}

}  // namespace xeditor

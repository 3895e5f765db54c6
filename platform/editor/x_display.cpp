#include "platform/editor/x_display.h"

#include "platform/editor/keep_loaded.h"

namespace xeditor {

namespace {

Display* shared = nullptr;
int references = 0;
int errorCount = 0;

int RecordError(Display*, XErrorEvent*) {
  ++errorCount;
  return 0;
}

}  // namespace

Display* AcquireDisplay() {
  if (shared == nullptr) {
    KeepXlibLoaded();
    KeepCairoLoaded();
    shared = XOpenDisplay(nullptr);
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

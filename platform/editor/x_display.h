// The X connection of this plug-in module's editors: one per process (per loaded plug-in
// module, since each links its own copy of the toolkit), opened by the first editor that opens
// and closed when the last one closes. It is the editors' own connection, never the host's:
// the host may use another toolkit, another thread, or no X at all.
//
// XErrorTrap: while it lives, X errors are recorded instead of ending the process; it puts
// back whatever handler the host had. GUI thread only.
#pragma once

#include <X11/Xlib.h>

namespace xeditor {

// The shared connection, opened from $DISPLAY; null when no server can be reached.
Display* AcquireDisplay();
// Gives back one AcquireDisplay; the last one closes the connection.
void ReleaseDisplay();
// How many editors hold the connection now (tests).
int DisplayReferences();

class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits for the server to answer everything sent so far; true when any of it failed.
  bool failed();

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*);
  int errorsBefore_;
};

}  // namespace xeditor

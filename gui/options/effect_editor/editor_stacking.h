#pragma once
// Keeps the plug-in editor windows, which belong to the effect test server's process, stacked
// along the right edge of the effect editor dialog.

#include <QPoint>
#include <QRect>
#include <vector>

#include "audio/base/error_box_owner.h"

namespace vocilex {

// One editor window to place: its X11 id and its height (outer, border included).
struct StackedWindow {
  WindowHandle window = 0;
  int height = 0;
};

// Where the editors go beside `frame` (screen coordinates), in the order given: the first at
// the frame's right edge one pixel below its top, each next one below the heights of those
// before it.
std::vector<QPoint> StackPositions(const QRect& frame, const std::vector<StackedWindow>& windows);

// Moves the X11 windows (0 = none, skipped) to their stack positions beside `frame`, without
// resizing or activating them, and restacks each right behind `below`. Best effort: a window
// manager may refuse a request, which is logged, and the other requests still go out. True when
// every request was honoured; false when one was refused or the program does not run on X11.
bool StackWindowsBeside(const QRect& frame, WindowHandle below, const std::vector<WindowHandle>& windows);

}  // namespace vocilex

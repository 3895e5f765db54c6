/*
 * Places windows of another process through Qt's own X11 connection. StackWindowsBeside measures
 * each window with OuterHeight, lets StackPositions work out the coordinates without touching X,
 * then sends the move and restack requests through Configure. Each of these calls waits for the X
 * server's answer, so the calling thread blocks meanwhile.
 */
#include "gui/options/effect_editor/editor_stacking.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <cstdlib>

#include "audio/base/log.h"

namespace vocilex {

std::vector<QPoint> StackPositions(const QRect& frame, const std::vector<StackedWindow>& windows) {
  std::vector<QPoint> positions;
  // QRect::right() would be one pixel less, still inside the frame.
  const int right = frame.x() + frame.width();
  int y = frame.y();
  for (size_t i = 0; i < windows.size(); ++i) {
    // The extra pixel is not carried on: a frame at y 50 with heights 300 and 200 gives y 51, then
    // 350.
    positions.emplace_back(right, i == 0 ? y + 1 : y);
    y += windows[i].height;
  }
  return positions;
}

namespace {

// The outer height of a window; 0 when it is gone.
int OuterHeight(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (geometry == nullptr) return 0;
  // X11 leaves the border out of the height: 300 with a border of 2 takes up 304.
  const int height = geometry->height + 2 * geometry->border_width;
  std::free(geometry);
  return height;
}

// Sends a configure request and waits for its verdict; false (logged) when it was refused.
bool Configure(xcb_connection_t* connection, xcb_window_t window, uint16_t mask, const uint32_t* values,
               const char* what) {
  // The checked form returns the error here; otherwise it would turn up in the connection's event
  // queue. The caller must free it.
  xcb_generic_error_t* error =
      xcb_request_check(connection, xcb_configure_window_checked(connection, window, mask, values));
  if (error == nullptr) return true;
  LogPoint("StackWindowsBeside", "%s of window 0x%x refused (X error %u)", what, window, error->error_code);
  std::free(error);
  return false;
}

}  // namespace

bool StackWindowsBeside(const QRect& frame, WindowHandle below, const std::vector<WindowHandle>& windows) {
  auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) {
    LogPoint("StackWindowsBeside", "not on X11: editor windows stay where they are");
    return false;
  }
  xcb_connection_t* connection = x11->connection();
  std::vector<StackedWindow> present;
  for (WindowHandle window : windows) {
    if (window == 0) continue;
    const int height = OuterHeight(connection, static_cast<xcb_window_t>(window));
    // A window that has gone takes no place, so those after it move up without a gap.
    if (height > 0) present.push_back({window, height});
  }
  const std::vector<QPoint> positions = StackPositions(frame, present);
  bool honoured = true;
  for (size_t i = 0; i < present.size(); ++i) {
    const auto window = static_cast<xcb_window_t>(present[i].window);
    // A negative coordinate, as on a screen left of the origin, keeps its bit pattern in the cast
    // and X reads it as signed.
    const uint32_t position[] = {static_cast<uint32_t>(positions[i].x()), static_cast<uint32_t>(positions[i].y())};
    // With &= the call runs even after an earlier refusal; && would skip it.
    honoured &= Configure(connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position, "move");
    // Under a reparenting window manager the dialog is no sibling of the editors: the restack
    // is refused and the manager keeps its own order.
    if (below != 0) {
      // Values must follow the order of the mask bits: sibling first, then stack mode.
      const uint32_t stacking[] = {static_cast<uint32_t>(below), XCB_STACK_MODE_BELOW};
      honoured &=
          Configure(connection, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, stacking, "restack");
    }
  }
  xcb_flush(connection);
  return honoured;
}

}  // namespace vocilex

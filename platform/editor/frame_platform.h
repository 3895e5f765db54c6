// What a frame needs from the window system: a picture to draw into, a way to show parts of
// it, input, and popup menus. The X11 one (x11_frame_platform.h) serves every real editor;
// headless tests install their own with CFrame::setPlatformFactory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/editor/draw_context.h"
#include "platform/editor/geometry.h"

class CFrame;

class FramePlatform {
 public:
  virtual ~FramePlatform() = default;

  // The frame's picture; views draw here. It also answers the mouse.
  virtual CDrawContext* context() = 0;
  // Shows the part of the picture in area on screen.
  virtual void flush(const CRect& area) = 0;
  // Delivers pending window events to their frames (any frame of this module).
  virtual void pumpEvents() = 0;
  // Waits at most this long for input, so a drag loop does not spin.
  virtual void waitForInput(int milliseconds) = 0;
  // Shows entries below anchor (frame pixels) and answers the chosen index, or -1 when the
  // user dismissed the menu.
  virtual long popupMenu(const CRect& anchor, const std::vector<std::string>& entries, long selected, CFont font) = 0;
  // Gives the window the keyboard (text editing).
  virtual void takeFocus() {}
  // The window system's id of the frame's own window (0 when there is none).
  virtual unsigned long windowId() const { return 0; }
};

// Makes the platform of a frame in a parent window; null when it cannot (no display, parent
// not a window).
using FramePlatformFactory = std::unique_ptr<FramePlatform> (*)(CFrame& frame, void* parent);

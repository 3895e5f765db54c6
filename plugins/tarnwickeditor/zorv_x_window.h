// TarnwickEditor's own window on the X server: a child of the host's window, drawn through a
// picture of its own (cairo) that goes to the screen at flush. Its event handler turns the
// window's expose, mouse, key and focus events into the editor's opcodes; they are queued
// with the mouse state of their moment and handed out one by one (see TarnwickEffect's
// dispatcher), never handled while another opcode of the editor runs.
//
// The pointer: hidden with XFixes and held in place with XWarpPointer during a readout drag
// where the server allows it; captured with a pointer grab during drags. GUI thread only.
#pragma once

#include <X11/Xlib.h>
#include <cairo.h>

#include <deque>

#include "platform/vst/aeffect.h"
#include "plugins/tarnwickeditor/zorv_surface.h"

namespace tarnwick {

// One window event as an editor opcode, with the mouse it saw.
struct ZorvEvent {
  VstInt32 opcode = 0;
  VstInt32 index = 0;
  VstIntPtr value = 0;
  ERect area{};
  ZorvMouse mouse;
  int click = 0;  // +1 a press, -1 a release
};

class ZorvXWindow : public ZorvSurface {
 public:
  ZorvXWindow(ZorvPictures& pictures, long width, long height);
  ~ZorvXWindow() override;

  // False (and no window) when there is no X server or parent is not a window.
  bool open(void* parent);
  void close();
  bool isOpen() const { return window_ != 0; }
  Window window() const { return window_; }

  // Reads what the server has for this module's editor windows into their queues.
  static void PumpAll();
  // The next queued event; the surface's mouse becomes the event's.
  bool takeEvent(ZorvEvent& event);
  void queue(const ZorvEvent& event) { events_.push_back(event); }
  // What was drawn since the last flush goes to the screen.
  void flush();

  void drawPicture(long id, long x, long y) override;
  void drawThumb(const ZRect& thumb) override;
  void eraseRect(const ZRect& area, bool highlighted) override;
  void drawString(const char* text, long x, long y, bool highlighted) override;
  long charWidth() override;
  void setCapture(bool on) override;
  void hideCursor() override;
  void showCursor() override;
  bool warpPointer(long x, long y) override;
  void setHoverCursor(bool on) override;

 private:
  void handle(const XEvent& event);
  void drawn(double x, double y, double w, double h);

  long width_;
  long height_;
  Display* display_ = nullptr;
  Window window_ = 0;
  cairo_surface_t* picture_ = nullptr;
  cairo_surface_t* windowSurface_ = nullptr;
  cairo_t* cr_ = nullptr;
  ZorvMouse pointer_;  // as the latest event left it
  bool hidden_ = false;
  bool captured_ = false;
  bool hover_ = false;
  Cursor hoverCursor_ = 0;
  long dirtyLeft_ = 0, dirtyTop_ = 0, dirtyRight_ = 0, dirtyBottom_ = 0;
  ERect exposed_{};
  bool exposing_ = false;
  std::deque<ZorvEvent> events_;
};

}  // namespace tarnwick

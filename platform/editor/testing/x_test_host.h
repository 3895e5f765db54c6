// A host window on a real X server for editor tests: the parent window an editor opens in,
// screenshots of the editor's window, synthetic mouse drags (XTest) and counts of what the
// process holds (windows, file descriptors). Run under xvfb-run.
#pragma once

#include <X11/Xlib.h>
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/editor/geometry.h"

namespace editortest {

class XTestHost {
 public:
  XTestHost(int width = 400, int height = 300);
  ~XTestHost();
  XTestHost(const XTestHost&) = delete;
  XTestHost& operator=(const XTestHost&) = delete;

  bool ok() const { return parent_ != 0; }
  Display* display() const { return display_; }
  Window parent() const { return parent_; }
  void* parentHandle() const { return reinterpret_cast<void*>(parent_); }

  // The windows inside the parent now.
  std::vector<Window> children();
  // Position (in the parent) and size of a window; empty when it is gone.
  CRect geometry(Window window);
  // The window's pixels (RGB24); null when it cannot be read. Waits for other clients'
  // drawing to arrive first. The caller destroys the surface.
  cairo_surface_t* capture(Window window);

  // Presses the left button at from, moves to to in steps and releases it (window pixels of
  // window), from a thread of its own; idle runs meanwhile, as a host's timer would.
  void drag(Window window, CPoint from, CPoint to, const std::function<void()>& idle);
  // Clicks the left button at where.
  void click(Window window, CPoint where, const std::function<void()>& idle);

  // Windows anywhere on the server (all clients).
  int windowsOnServer();

 private:
  CPoint toRoot(Window window, CPoint where);
  void gesture(std::vector<CPoint> path, const std::function<void()>& idle);

  Display* display_ = nullptr;
  Window parent_ = 0;
};

// How many file descriptors the process has open.
int OpenFileDescriptors();
// True when every pixel has the same colour.
bool IsBlank(cairo_surface_t* picture);
// The smallest rectangle holding every pixel that differs (empty when none does).
CRect DifferingArea(cairo_surface_t* a, cairo_surface_t* b);
bool WritePng(cairo_surface_t* picture, const std::string& path);

}  // namespace editortest

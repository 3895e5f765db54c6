// The drawing and input layer under TarnwickEditor's controls: pictures by resource id,
// the readout's text and fills, the red slider thumb, and the mouse state of the editor's
// own window. Each editor has its own surface: no window, mouse or cursor state is shared
// between two editors open in one process. Editor thread only.
#pragma once

#include <cairo.h>

#include <map>

class CBitmap;

namespace tarnwick {

// Rectangles as the controls keep them: right and bottom lie outside.
struct ZRect {
  long left = 0, top = 0, right = 0, bottom = 0;
  bool contains(long x, long y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool empty() const { return right == left || bottom == top; }
  ZRect grown(long by) const { return {left - by, top - by, right + by, bottom + by}; }
  bool operator==(const ZRect&) const = default;
};

// The mouse of one editor window as of the event being handled: the last pointer position
// (window pixels, 16 bits, unsigned as the events carry them), the left button and a click
// not yet taken by a control.
struct ZorvMouse {
  long x = 0;
  long y = 0;
  int button = 0;
  int clickPending = 0;
};

// The editor's pictures, decoded once from the plug-in's embedded art (as the toolkit's
// bitmaps). A missing id has size 0 x 0 and draws nothing.
class ZorvPictures {
 public:
  ZorvPictures() = default;
  ~ZorvPictures();
  ZorvPictures(const ZorvPictures&) = delete;
  ZorvPictures& operator=(const ZorvPictures&) = delete;
  cairo_surface_t* get(long id);  // null when missing
  long width(long id);
  long height(long id);

 private:
  std::map<long, CBitmap*> loaded_;
};

class ZorvSurface {
 public:
  explicit ZorvSurface(ZorvPictures& pictures) : pictures_(pictures) {}
  virtual ~ZorvSurface() = default;

  ZorvPictures& pictures() { return pictures_; }

  virtual void drawPicture(long id, long x, long y) = 0;
  // The slider thumb: a red ellipse with a black outline, (left + 1, top - 1, right + 1,
  // bottom) of the thumb's rectangle.
  virtual void drawThumb(const ZRect& thumb) = 0;
  // Readout background: (0, 255, 255) highlighted, (82, 82, 82) otherwise.
  virtual void eraseRect(const ZRect& area, bool highlighted) = 0;
  // Black text on the readout background; y is the bottom of the text, x its left edge.
  virtual void drawString(const char* text, long x, long y, bool highlighted) = 0;
  // The editor font's average character width plus 1.
  virtual long charWidth() = 0;

  // The pointer.
  int Button() const { return mouse.button; }
  int TakeClick() {
    const int click = mouse.clickPending;
    mouse.clickPending = 0;
    return click;
  }
  virtual void setCapture(bool) {}
  virtual void hideCursor() {}
  virtual void showCursor() {}
  // Puts the pointer at (x, y) of the window; false where the server does not let it move
  // (a drag then measures from where the pointer is).
  virtual bool warpPointer(long, long) { return false; }
  // The vertical double arrow over a readout, or the normal pointer.
  virtual void setHoverCursor(bool) {}

  ZorvMouse mouse;

 private:
  ZorvPictures& pictures_;
};

}  // namespace tarnwick

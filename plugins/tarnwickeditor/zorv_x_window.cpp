/*
 * Runs one editor's child window on a shared X connection. Drawing calls paint an in-memory cairo
 * picture and widen a dirty rectangle through drawn(); flush() copies that rectangle to the window
 * and empties it. Input goes the other way: PumpAll() reads the connection, handle() turns an
 * event into an opcode with a snapshot of the mouse, and takeEvent() hands it out later, when the
 * public mouse catches up with that snapshot. Drawing and pointer calls do nothing until open()
 * has succeeded, and close() may be called repeatedly.
 */
#include "plugins/tarnwickeditor/zorv_x_window.h"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>

#include <algorithm>
#include <vector>

#include "platform/editor/keep_loaded.h"
#include "platform/editor/x_display.h"
#include "plugins/tarnwickeditor/zorv_control.h"

namespace tarnwick {
namespace {

using xeditor::XErrorTrap;

// The open windows of this module, to route the shared connection's events to their own
// editor. Nothing else about a window is shared.
std::vector<ZorvXWindow*>& OpenWindows() {
  static std::vector<ZorvXWindow*> windows;
  return windows;
}

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            FocusChangeMask | StructureNotifyMask;

long KeyCodeOf(KeySym symbol) {
  switch (symbol) {
    case XK_Left: return kZorvLeft;
    case XK_Up: return kZorvUp;
    case XK_Right: return kZorvRight;
    case XK_Down: return kZorvDown;
    default: return 0;
  }
}

}  // namespace

// The size is raised to at least 1 x 1 because X refuses to create a window with a zero side.
ZorvXWindow::ZorvXWindow(ZorvPictures& pictures, long width, long height)
    : ZorvSurface(pictures), width_(std::max(1L, width)), height_(std::max(1L, height)) {}

ZorvXWindow::~ZorvXWindow() { close(); }

// Starts with close(), so reopening drops the earlier window and its queued events first. The
// display is acquired once here and given back once, either on the failure path below or in
// close().
bool ZorvXWindow::open(void* parent) {
  close();
  // The host passes the X window id itself in the pointer's bits; nothing is dereferenced.
  const auto parentWindow = static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent));
  if (parentWindow == 0) return false;
  xeditor::KeepXlibLoaded();
  xeditor::KeepCairoLoaded();
  display_ = xeditor::AcquireDisplay();
  if (display_ == nullptr) return false;
  XWindowAttributes parentAttributes;
  bool created = false;
  {
    // Closed before the connection may be given back below.
    XErrorTrap trap(display_);
    if (XGetWindowAttributes(display_, parentWindow, &parentAttributes) && !trap.failed()) {
      XSetWindowAttributes attributes{};
      attributes.event_mask = kEventMask;
      // Without a background the server leaves exposed areas unpainted, which avoids a flash
      // before the next flush.
      attributes.background_pixmap = None;
      window_ =
          XCreateWindow(display_, parentWindow, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
                        CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
      XMapWindow(display_, window_);
      created = !trap.failed();
    }
  }
  if (!created) {
    // A zero id keeps isOpen() false and makes a later close() return at once, so the display is
    // not released twice.
    window_ = 0;
    xeditor::ReleaseDisplay();
    display_ = nullptr;
    return false;
  }
  picture_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width_), static_cast<int>(height_));
  cr_ = cairo_create(picture_);
  windowSurface_ = cairo_xlib_surface_create(display_, window_, parentAttributes.visual, static_cast<int>(width_),
                                             static_cast<int>(height_));
  hoverCursor_ = XCreateFontCursor(display_, XC_sb_v_double_arrow);
  mouse = pointer_ = ZorvMouse{};
  events_.clear();
  OpenWindows().push_back(this);
  // The first activation lays out the readouts.
  queue(ZorvEvent{effEditTop, 0, 0, {}, mouse});
  return true;
}

// The window leaves the routing list before its resources go, so PumpAll() cannot reach it any
// more. The cairo objects are destroyed before the window they draw to.
void ZorvXWindow::close() {
  if (window_ == 0) return;
  auto& windows = OpenWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  {
    XErrorTrap trap(display_);  // the host may have destroyed its window (and ours) first
    if (hidden_) XFixesShowCursor(display_, window_);
    if (captured_) XUngrabPointer(display_, CurrentTime);
    XFreeCursor(display_, hoverCursor_);
    cairo_destroy(cr_);
    cairo_surface_destroy(windowSurface_);
    cairo_surface_destroy(picture_);
    XDestroyWindow(display_, window_);
    // Waits until the server has worked through the requests above, so that their errors arrive
    // while the trap is still in place.
    XSync(display_, False);
  }
  // The drawing methods test cr_ for null, so calls after close() have no effect.
  cr_ = nullptr;
  windowSurface_ = picture_ = nullptr;
  window_ = 0;
  hidden_ = captured_ = hover_ = false;
  events_.clear();
  xeditor::ReleaseDisplay();
  display_ = nullptr;
}

void ZorvXWindow::PumpAll() {
  auto& windows = OpenWindows();
  if (windows.empty()) return;
  // The windows share one connection, so the first one's display serves them all. Events for a
  // window not in the list are read and dropped.
  Display* display = windows.front()->display_;
  XErrorTrap trap(display);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    for (ZorvXWindow* window : windows) {
      if (window->window_ == event.xany.window) {
        // handle() merely queues, so no editor code runs inside this loop and the window list
        // cannot change under it.
        window->handle(event);
        break;
      }
    }
  }
}

// The window's event handler: the mouse record follows every pointer event (coordinates as
// 16-bit unsigned numbers); presses, releases and drags become mouse opcodes.
void ZorvXWindow::handle(const XEvent& event) {
  ZorvEvent opcode;
  switch (event.type) {
    case Expose: {
      const ERect area{static_cast<VstInt16>(event.xexpose.y), static_cast<VstInt16>(event.xexpose.x),
                       static_cast<VstInt16>(event.xexpose.y + event.xexpose.height),
                       static_cast<VstInt16>(event.xexpose.x + event.xexpose.width)};
      // The server may split one exposure into several rectangles; their union becomes a single
      // draw opcode. For example, top 0, left 0, bottom 10, right 20 joined with top 5, left 15,
      // bottom 30, right 40 gives 0, 0, 30, 40. count is the number of rectangles still to follow,
      // so the opcode waits for 0.
      exposed_ = exposing_ ? ERect{std::min(exposed_.top, area.top), std::min(exposed_.left, area.left),
                                   std::max(exposed_.bottom, area.bottom), std::max(exposed_.right, area.right)}
                           : area;
      exposing_ = true;
      if (event.xexpose.count > 0) return;
      exposing_ = false;
      opcode.opcode = effEditDraw;
      opcode.area = exposed_;
      break;
    }
    case FocusIn: opcode.opcode = effEditTop; break;
    case FocusOut: opcode.opcode = effEditSleep; break;
    case KeyPress: {
      // XLookupKeysym takes a non-const pointer, hence the copy. Index 0 asks for the unshifted
      // symbol; a key other than the four arrows is still queued, with value 0.
      XKeyEvent key = event.xkey;
      opcode.opcode = effEditKey;
      opcode.value = KeyCodeOf(XLookupKeysym(&key, 0));
      break;
    }
    case MotionNotify:
    case ButtonPress:
    case ButtonRelease: {
      const bool press = event.type == ButtonPress;
      const bool release = event.type == ButtonRelease;
      // X also reports wheel steps as button presses, so buttons other than the left are ignored
      // here.
      if ((press || release) && event.xbutton.button != Button1) return;
      const int x = event.type == MotionNotify ? event.xmotion.x : event.xbutton.x;
      const int y = event.type == MotionNotify ? event.xmotion.y : event.xbutton.y;
      const unsigned state = event.type == MotionNotify ? event.xmotion.state : event.xbutton.state;
      // The state field of an X event describes the buttons just before it, so a press or release
      // sets the button from its own type, and motion alone relies on the mask.
      pointer_.button = press ? 1 : release ? 0 : ((state & Button1Mask) != 0 ? 1 : 0);
      // During a grab the pointer can be left of or above the window: x = -3 is kept as 65533.
      // Code that takes differences has to allow for this wrap.
      pointer_.x = x & 0xffff;
      pointer_.y = y & 0xffff;
      if (event.type == MotionNotify && pointer_.button == 0) {
        mouse.x = pointer_.x;  // hovering: seen at the next idle
        mouse.y = pointer_.y;
        return;
      }
      opcode.opcode = effEditMouse;
      // The mouse opcode carries x in index and y in value.
      opcode.index = static_cast<VstInt32>(pointer_.x);
      opcode.value = pointer_.y;
      opcode.click = press ? 1 : release ? -1 : 0;
      break;
    }
    default: return;
  }
  // Copied now because pointer_ moves on with later events while this one waits in the queue.
  opcode.mouse = pointer_;
  queue(opcode);
}

bool ZorvXWindow::takeEvent(ZorvEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  // Position and button as the event saw them; a click stays pending from its press until
  // its release or until a control takes it.
  const int pending = mouse.clickPending;
  mouse = event.mouse;
  mouse.clickPending = event.click > 0 ? 1 : event.click < 0 ? 0 : pending;
  return true;
}

// Adds a painted area to the dirty rectangle, clipped to the window. Right and bottom are
// exclusive and get 1 added before truncation, so a fractional edge stays covered: x = 10 and w =
// 5.5 give columns 10 to 15, right = 16. A right edge not beyond the left one marks the rectangle
// as empty.
void ZorvXWindow::drawn(double x, double y, double w, double h) {
  const long left = std::max(0L, static_cast<long>(x));
  const long top = std::max(0L, static_cast<long>(y));
  const long right = std::min(width_, static_cast<long>(x + w + 1));
  const long bottom = std::min(height_, static_cast<long>(y + h + 1));
  if (right <= left || bottom <= top) return;
  if (dirtyRight_ <= dirtyLeft_) {
    dirtyLeft_ = left, dirtyTop_ = top, dirtyRight_ = right, dirtyBottom_ = bottom;
    return;
  }
  dirtyLeft_ = std::min(dirtyLeft_, left);
  dirtyTop_ = std::min(dirtyTop_, top);
  dirtyRight_ = std::max(dirtyRight_, right);
  dirtyBottom_ = std::max(dirtyBottom_, bottom);
}

// Copies what was drawn and nothing else: an expose alone puts nothing on the screen until its
// draw opcode has painted the area again.
void ZorvXWindow::flush() {
  if (window_ == 0 || dirtyRight_ <= dirtyLeft_) return;
  XErrorTrap trap(display_);
  cairo_surface_flush(picture_);
  cairo_t* cr = cairo_create(windowSurface_);
  cairo_set_source_surface(cr, picture_, 0, 0);
  cairo_rectangle(cr, static_cast<double>(dirtyLeft_), static_cast<double>(dirtyTop_),
                  static_cast<double>(dirtyRight_ - dirtyLeft_), static_cast<double>(dirtyBottom_ - dirtyTop_));
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(windowSurface_);
  // Xlib buffers requests, so without this the copy could wait until a later call sends them.
  XFlush(display_);
  dirtyLeft_ = dirtyTop_ = dirtyRight_ = dirtyBottom_ = 0;
}

void ZorvXWindow::drawPicture(long id, long x, long y) {
  cairo_surface_t* picture = pictures().get(id);
  if (cr_ == nullptr || picture == nullptr) return;
  const double w = cairo_image_surface_get_width(picture);
  const double h = cairo_image_surface_get_height(picture);
  cairo_save(cr_);
  cairo_set_source_surface(cr_, picture, static_cast<double>(x), static_cast<double>(y));
  cairo_rectangle(cr_, static_cast<double>(x), static_cast<double>(y), w, h);
  cairo_fill(cr_);
  cairo_restore(cr_);
  drawn(static_cast<double>(x), static_cast<double>(y), w, h);
}

// Fits the ellipse half a pixel inside its box so that the 1-pixel outline ends on the box edge. A
// thumb of left 10, top 20, right 20, bottom 30 gives the box (11, 19) of 10 x 11, centre (16,
// 24.5) and radii 4.5 and 5; with the outline it covers 11 to 21 across and 19 to 30 down.
void ZorvXWindow::drawThumb(const ZRect& thumb) {
  if (cr_ == nullptr) return;
  const double left = static_cast<double>(thumb.left + 1);
  const double top = static_cast<double>(thumb.top - 1);
  const double w = static_cast<double>(thumb.right - thumb.left);
  const double h = static_cast<double>(thumb.bottom - thumb.top + 1);
  cairo_save(cr_);
  cairo_translate(cr_, left + w / 2, top + h / 2);
  cairo_scale(cr_, (w - 1) / 2, (h - 1) / 2);
  cairo_arc(cr_, 0, 0, 1, 0, 6.283185307);
  // The scale is undone before stroking, or the outline's width would be stretched with the
  // ellipse. The path itself survives the restore.
  cairo_restore(cr_);
  cairo_set_source_rgb(cr_, 1, 0, 0);
  cairo_fill_preserve(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_set_line_width(cr_, 1);
  cairo_stroke(cr_);
  drawn(left - 1, top - 1, w + 2, h + 2);
}

void ZorvXWindow::eraseRect(const ZRect& area, bool highlighted) {
  if (cr_ == nullptr || area.empty()) return;
  if (highlighted)
    cairo_set_source_rgb(cr_, 0, 1, 1);
  else
    cairo_set_source_rgb(cr_, 82 / 255.0, 82 / 255.0, 82 / 255.0);
  cairo_rectangle(cr_, static_cast<double>(area.left), static_cast<double>(area.top),
                  static_cast<double>(area.right - area.left), static_cast<double>(area.bottom - area.top));
  cairo_fill(cr_);
  drawn(static_cast<double>(area.left), static_cast<double>(area.top), static_cast<double>(area.right - area.left),
        static_cast<double>(area.bottom - area.top));
}

// The cell is 11 pixels high and ends at y, with the baseline 2 above its bottom: y = 50 fills 39
// to 50 and sets the baseline at 48. Its width is the advance, so trailing spaces are painted as
// well.
void ZorvXWindow::drawString(const char* text, long x, long y, bool highlighted) {
  if (cr_ == nullptr) return;
  cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, 10);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, text, &extents);
  // The text cell in the readout's colour, then the text.
  if (highlighted)
    cairo_set_source_rgb(cr_, 0, 1, 1);
  else
    cairo_set_source_rgb(cr_, 82 / 255.0, 82 / 255.0, 82 / 255.0);
  cairo_rectangle(cr_, static_cast<double>(x), static_cast<double>(y - 11), extents.x_advance, 11);
  cairo_fill(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_move_to(cr_, static_cast<double>(x), static_cast<double>(y - 2));
  cairo_show_text(cr_, text);
  drawn(static_cast<double>(x), static_cast<double>(y - 11), extents.x_advance, 11);
}

// Takes the advance of "0" as the average width, rounded to the nearest pixel, plus 1: 6.4 becomes
// 6, then 7. The font and size must match drawString(). Without an open window the answer is 7.
long ZorvXWindow::charWidth() {
  if (cr_ == nullptr) return 7;
  cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, 10);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, "0", &extents);
  return static_cast<long>(extents.x_advance + 0.5) + 1;
}

void ZorvXWindow::setCapture(bool on) {
  if (window_ == 0 || on == captured_) return;
  XErrorTrap trap(display_);
  if (on) {
    // Owner events are off, so pointer events are reported to this window even when the pointer is
    // elsewhere, and PumpAll() routes them here. A refused grab leaves captured_ false, so a later
    // call tries again.
    captured_ = XGrabPointer(display_, window_, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                             GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
  } else {
    XUngrabPointer(display_, CurrentTime);
    captured_ = false;
  }
}

// hidden_ pairs one hide request with one show request however often the controls call these two
// methods; close() uses it to bring back a cursor still hidden.
void ZorvXWindow::hideCursor() {
  if (window_ == 0 || hidden_) return;
  XErrorTrap trap(display_);
  XFixesHideCursor(display_, window_);
  hidden_ = true;
}

void ZorvXWindow::showCursor() {
  if (window_ == 0 || !hidden_) return;
  XErrorTrap trap(display_);
  XFixesShowCursor(display_, window_);
  hidden_ = false;
}

bool ZorvXWindow::warpPointer(long x, long y) {
  if (window_ == 0) return false;
  XErrorTrap trap(display_);
  XWarpPointer(display_, None, window_, 0, 0, 0, 0, static_cast<int>(x), static_cast<int>(y));
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, nowX = 0, nowY = 0;
  unsigned int mask = 0;
  // A warp request has no reply, so the position is read back to learn whether the pointer really
  // moved.
  if (!XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &nowX, &nowY, &mask)) {
    return false;
  }
  return nowX == x && nowY == y;  // refused (as under some compositors) when it did not move
}

void ZorvXWindow::setHoverCursor(bool on) {
  // The early return saves a server request when the cursor shape would not change.
  if (window_ == 0 || on == hover_) return;
  XErrorTrap trap(display_);
  if (on)
    XDefineCursor(display_, window_, hoverCursor_);
  else
    XUndefineCursor(display_, window_);
  hover_ = on;
}

}  // namespace tarnwick

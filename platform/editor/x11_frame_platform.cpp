/*
 * Shows a frame in a child of the host's X11 window and turns X events into calls on the frame.
 * Drawing lands in an off-screen cairo picture, and flush copies the given area from there to the
 * window. The factory at the end acquires the display, create builds the window, surfaces and
 * context, and the destructor takes them down and releases the display. Events are routed through
 * a list of open platforms, because one platform's pump may read events that belong to another's
 * window.
 */
#include "platform/editor/x11_frame_platform.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/editor/cairo_draw_context.h"
#include "platform/editor/frame.h"
#include "platform/editor/x_display.h"
#include "platform/editor/x_popup_menu.h"

namespace {

using xeditor::XErrorTrap;

long ButtonsFromState(unsigned int state) {
  long buttons = 0;
  if (state & Button1Mask) buttons |= kLButton;
  if (state & Button2Mask) buttons |= kMButton;
  if (state & Button3Mask) buttons |= kRButton;
  if (state & ShiftMask) buttons |= kShift;
  if (state & ControlMask) buttons |= kControl;
  if (state & Mod1Mask) buttons |= kAlt;
  return buttons;
}

// The frame's picture, answering the mouse from the server (drag loops ask it).
class PointerDrawContext : public CairoDrawContext {
 public:
  PointerDrawContext(cairo_t* cr, Display* display, Window window)
      : CairoDrawContext(cr), display_(display), window_(window) {}

  long getMouseButtons() override {
    CPoint where;
    return query(where);
  }
  void getMouseLocation(CPoint& point) override { query(point); }

 private:
  // Asks the server for the pointer as it is now, so a drag loop needs no motion or release
  // events. On failure where keeps its old value and the 0 ends the loop.
  long query(CPoint& where) {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    XErrorTrap trap(display_);
    if (!XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &x, &y, &mask)) {
      return 0;  // the pointer is on another screen
    }
    where = CPoint(x, y);
    return ButtonsFromState(mask);
  }

  Display* display_;
  Window window_;
};

class X11FramePlatform;
// Holds plain pointers: a platform enters when create succeeds and leaves in its destructor, so no
// entry outlives its object.
std::vector<X11FramePlatform*> openPlatforms;

class X11FramePlatform : public FramePlatform {
 public:
  X11FramePlatform(CFrame& frame, Display* display) : frame_(frame), display_(display) {}

  // May fail with some members already set; the destructor copes with any such state, so the
  // caller just drops the platform.
  bool create(Window parent) {
    const CRect& size = frame_.getSize();
    // X refuses windows without width or height, so an empty frame still gets one pixel.
    const int width = static_cast<int>(std::max(1L, size.width()));
    const int height = static_cast<int>(std::max(1L, size.height()));
    // The parent handle comes from the host and may be stale; Xlib's default error handler would
    // end the process.
    XErrorTrap trap(display_);
    XWindowAttributes parentAttributes;
    if (!XGetWindowAttributes(display_, parent, &parentAttributes) || trap.failed()) {
      return false;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // we paint every pixel; no flash of a colour
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask;
    window_ = XCreateWindow(display_, parent, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    if (trap.failed() || window_ == 0) {
      window_ = 0;
      return false;
    }
    XMapWindow(display_, window_);
    // The window copies its visual from the parent, so the parent's visual is the right one for
    // the surface.
    windowSurface_ = cairo_xlib_surface_create(display_, window_, parentAttributes.visual, width, height);
    picture_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(picture_);
    context_ = std::make_unique<PointerDrawContext>(cr, display_, window_);
    cairo_destroy(cr);
    if (trap.failed()) return false;
    openPlatforms.push_back(this);
    return true;
  }

  ~X11FramePlatform() override {
    // Also fine for a platform that never got into the list: remove then finds nothing to erase.
    openPlatforms.erase(std::remove(openPlatforms.begin(), openPlatforms.end(), this), openPlatforms.end());
    // The context draws into picture_, so it goes before the surface.
    context_.reset();
    if (picture_ != nullptr) cairo_surface_destroy(picture_);
    if (windowSurface_ != nullptr) cairo_surface_destroy(windowSurface_);
    if (window_ != 0) {
      XErrorTrap trap(display_);  // the host may have destroyed its window (and ours) first
      XDestroyWindow(display_, window_);
      XSync(display_, False);
      // Events still queued for the window are dropped: no frame claims them any more.
    }
    // Comes last because the steps above still use the connection.
    xeditor::ReleaseDisplay();
  }

  CDrawContext* context() override { return context_.get(); }

  void flush(const CRect& area) override {
    if (windowSurface_ == nullptr) return;
    XErrorTrap trap(display_);
    cairo_t* cr = cairo_create(windowSurface_);
    // Picture and window share one origin, so area means the same pixels in both and the rectangle
    // limits the copy.
    cairo_set_source_surface(cr, picture_, 0, 0);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_fill(cr);
    cairo_destroy(cr);
    // Two stages: cairo hands its pending drawing to Xlib, then XFlush sends Xlib's buffer to the
    // server.
    cairo_surface_flush(windowSurface_);
    XFlush(display_);
  }

  void pumpEvents() override {
    XErrorTrap trap(display_);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      // Looked up afresh for each event, since handling the previous one may have closed a frame.
      // Events for windows no longer listed are dropped.
      X11FramePlatform* target = find(event.xany.window);
      if (target != nullptr) target->handle(event);
    }
  }

  void waitForInput(int milliseconds) override {
    // Events Xlib has already read sit in its own queue, where poll on the socket would not see
    // them and would wait for nothing. XPending also sends buffered requests when that queue is
    // empty.
    if (XPending(display_) > 0) return;
    pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
    poll(&descriptor, 1, milliseconds);
  }

  long popupMenu(const CRect& anchor, const std::vector<std::string>& entries, long selected, CFont font) override {
    XErrorTrap trap(display_);
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // The menu is placed in screen coordinates, starting from the bottom left corner of the
    // anchor.
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), static_cast<int>(anchor.left),
                          static_cast<int>(anchor.bottom), &rootX, &rootY, &child);
    xeditor::PopupMenuRequest request{rootX, rootY, static_cast<int>(anchor.width()), &entries, selected, font};
    // Our own frames keep drawing while the menu is up.
    return xeditor::RunPopupMenu(display_, request, [](XEvent& event) {
      X11FramePlatform* target = find(event.xany.window);
      // Only Expose is passed on, so presses and keys cannot reach a control from here during the
      // menu.
      if (target != nullptr && event.type == Expose) target->handle(event);
    });
  }

  void takeFocus() override {
    XErrorTrap trap(display_);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
  }

  unsigned long windowId() const override { return window_; }

 private:
  static X11FramePlatform* find(Window window) {
    for (X11FramePlatform* platform : openPlatforms) {
      if (platform->window_ == window) return platform;
    }
    return nullptr;
  }

  void handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        // X gives a corner and a size, CRect wants two corners: x 10 with width 30 becomes left
        // 10, right 40.
        frame_.onExpose(CRect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                              event.xexpose.y + event.xexpose.height));
        break;
      case ButtonPress: {
        const unsigned int button = event.xbutton.button;
        if (button < Button1 || button > Button3) break;  // wheel
        // X reports the state from just before the press, so the pressed button is missing and is
        // added below. A left click with Shift held gives kShift here and then gains kLButton.
        long buttons = ButtonsFromState(event.xbutton.state);
        buttons |= button == Button1 ? kLButton : button == Button2 ? kMButton : kRButton;
        frame_.onMouseDown(CPoint(event.xbutton.x, event.xbutton.y), buttons);
        break;
      }
      case KeyPress: {
        char text[16] = {};
        KeySym keysym = 0;
        const int length = XLookupString(&event.xkey, text, sizeof text - 1, &keysym, nullptr);
        // XLookupString does not terminate the text; the buffer length passed above keeps one byte
        // free for this zero.
        text[std::max(0, length)] = 0;
        frame_.onKeyDown(keysym, text);
        break;
      }
      // Button releases end here too, as drag loops learn of them by querying the pointer.
      default: break;
    }
  }

  CFrame& frame_;
  Display* display_;
  Window window_ = 0;
  cairo_surface_t* windowSurface_ = nullptr;
  cairo_surface_t* picture_ = nullptr;
  std::unique_ptr<PointerDrawContext> context_;
};

}  // namespace

std::unique_ptr<FramePlatform> MakeX11FramePlatform(CFrame& frame, void* parent) {
  const auto parentWindow = static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent));
  // Refused before the display is acquired, so there is nothing to give back.
  if (parentWindow == 0) return nullptr;
  Display* display = xeditor::AcquireDisplay();
  if (display == nullptr) return nullptr;
  // From here the platform owns the display reference and gives it back when it goes.
  auto platform = std::make_unique<X11FramePlatform>(frame, display);
  // Dropping the platform here runs its destructor, which frees whatever create had built and
  // releases the display.
  if (!platform->create(parentWindow)) return nullptr;
  return platform;
}

/*
 * Shows a list in its own top-level window and blocks in a private event loop until the user picks
 * an entry or dismisses it. RunPopupMenu sizes the window with ListWidth, repaints it through
 * DrawList and turns pointer positions into entries with PopupEntryAt. Drawing and hit testing
 * share kPopupEntryHeight, so the highlighted row is the one a release would choose. Events for
 * other windows go to the caller's forward function while the loop runs.
 */
#include "platform/editor/x_popup_menu.h"

#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "platform/editor/cairo_draw_context.h"
#include "platform/editor/editor_palette.h"

namespace xeditor {

// Negative y is rejected before the division, which rounds toward zero: y = -5 would otherwise
// give entry 0. With rows of 20 pixels, y = 45 gives index 2, or -1 if there are only two entries.
long PopupEntryAt(int x, int y, int width, long entryCount) {
  if (x < 0 || x >= width || y < 0) return -1;
  const long index = y / kPopupEntryHeight;
  return index < entryCount ? index : -1;
}

namespace {

void DrawList(cairo_t* cr, const PopupMenuRequest& request, int width, long hovered) {
  CairoDrawContext context(cr);
  const auto& entries = *request.entries;
  const int height = static_cast<int>(entries.size()) * kPopupEntryHeight;
  context.setFillColor(editorpalette::kPanel);
  context.fillRect(CRect(0, 0, width, height));
  // The big font is swapped for the normal one, whose size ListWidth measures with; the row height
  // does not follow the font.
  context.setFont(request.font == kNormalFontBig ? kNormalFont : request.font);
  for (long i = 0; i < static_cast<long>(entries.size()); ++i) {
    const CRect row(0, i * kPopupEntryHeight, width, (i + 1) * kPopupEntryHeight);
    if (i == hovered) {
      context.setFillColor(editorpalette::kAccent);
      context.fillRect(row);
    }
    context.setFontColor(i == hovered ? editorpalette::kBackground : editorpalette::kText);
    CRect text = row;
    // The indent leaves room for the selection mark, which spans 6 to 12 pixels from the left. In
    // row 2 (top 40) the mark runs from 47 to 53, the middle of the row.
    text.left += 18;
    context.drawString(entries[i].c_str(), text, kLeftText);
    if (i == request.selected) {
      CRect mark(row.left + 6, row.top + 7, row.left + 12, row.top + 13);
      context.setFillColor(i == hovered ? editorpalette::kBackground : editorpalette::kAccent);
      context.fillEllipse(mark);
    }
  }
  // The border comes last so that the row highlight cannot paint over it.
  context.setFrontColor(editorpalette::kBorder);
  context.drawRect(CRect(0, 0, width, height));
}

// Only text metrics are needed, so a 1x1 image surface is enough. The 30 extra pixels are the 18
// of the text indent plus 12 on the right: a widest entry of 75.6 gives 105, unless minimumWidth
// is larger.
int ListWidth(Display* display, const PopupMenuRequest& request) {
  (void)display;
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  cairo_select_font_face(cr, CairoDrawContext::fontFace(request.font), CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, CairoDrawContext::fontPixels(kNormalFont));
  double widest = 0;
  for (const std::string& entry : *request.entries) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, entry.c_str(), &extents);
    widest = std::max(widest, extents.x_advance);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  return std::max(request.minimumWidth, static_cast<int>(widest) + 30);
}

}  // namespace

// request.entries must point to a live vector for the whole call, since each redraw reads it
// again.
long RunPopupMenu(Display* display, const PopupMenuRequest& request, const std::function<void(XEvent&)>& forward) {
  const auto count = static_cast<long>(request.entries->size());
  const int width = ListWidth(display, request);
  const int height = static_cast<int>(count) * kPopupEntryHeight;
  const int screen = DefaultScreen(display);
  // Keep the list on the screen.
  const int x = std::clamp(request.rootX, 0, std::max(0, DisplayWidth(display, screen) - width));
  // The inner max keeps the upper bound from going below 0 when the list is larger than the
  // screen, which std::clamp does not allow. On a screen 1080 high, a 200-pixel list asked for at
  // 1000 moves up to 880.
  const int y = std::clamp(request.rootY, 0, std::max(0, DisplayHeight(display, screen) - height));

  XSetWindowAttributes attributes{};
  // Override-redirect keeps the window manager from placing or decorating the list. With no
  // background pixmap the server does not clear it before the Expose redraw, which avoids a flash.
  attributes.override_redirect = True;
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
  Window list = XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
  XMapRaised(display, list);
  cairo_surface_t* surface = cairo_xlib_surface_create(display, list, DefaultVisual(display, screen), width, height);
  const auto opened = std::chrono::steady_clock::now();
  long hovered = -1;
  long chosen = -1;
  auto redraw = [&] {
    cairo_t* cr = cairo_create(surface);
    DrawList(cr, request, width, hovered);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  };
  bool grabbed = false;
  bool done = false;
  while (!done) {
    if (!grabbed) {
      // The list must be viewable before it can take the pointer.
      grabbed = XGrabPointer(display, list, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                             GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
      // The keyboard grab brings Escape here although the list never takes the focus.
      if (grabbed) XGrabKeyboard(display, list, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    }
    // XPending also sees events Xlib has already read, which poll on the socket would miss, so it
    // is asked first. The 20 ms limit brings the loop back to retry a grab that has not succeeded
    // yet.
    if (XPending(display) == 0) {
      pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
      poll(&descriptor, 1, 20);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.xany.window != list) {
      forward(event);
      continue;
    }
    switch (event.type) {
      case Expose: redraw(); break;
      case MotionNotify: {
        const long now = PopupEntryAt(event.xmotion.x, event.xmotion.y, width, count);
        if (now != hovered) {
          hovered = now;
          redraw();
        }
        break;
      }
      case ButtonRelease: {
        // The release of the press that opened the menu does not choose, unless the user
        // held the button and dragged onto an entry.
        const long at = PopupEntryAt(event.xbutton.x, event.xbutton.y, width, count);
        // A quick click that releases after 80 ms leaves the list open for a second click; a
        // release on an entry after 400 ms chooses it.
        const auto held = std::chrono::steady_clock::now() - opened;
        if (at >= 0 && held > std::chrono::milliseconds(150)) {
          chosen = at;
          done = true;
        }
        break;
      }
      case ButtonPress: {
        // A press on an entry does nothing yet, because the choice is made on release. The grab
        // reports clicks outside the list in list coordinates, so they come out as -1.
        const long at = PopupEntryAt(event.xbutton.x, event.xbutton.y, width, count);
        if (at < 0) done = true;  // a click elsewhere dismisses the menu
        break;
      }
      case KeyPress:
        if (XLookupKeysym(&event.xkey, 0) == XK_Escape) done = true;
        break;
      default: break;
    }
  }
  if (grabbed) {
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
  }
  // The cairo surface draws on the window, so it goes first. The final flush sends the destroy
  // request now instead of leaving the list visible until some later Xlib call.
  cairo_surface_destroy(surface);
  XDestroyWindow(display, list);
  XFlush(display);
  return chosen;
}

}  // namespace xeditor

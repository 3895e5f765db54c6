/*
 * Plays the host for an editor on a real X server: it maps a parent window, captures what the
 * editor drew in it and sends synthetic mouse input. Input goes from a second thread with its own
 * connection, while the calling thread keeps running the idle callback, because an editor's drag
 * loop can hold that thread until the button is released. The free functions compare captured
 * pictures and count process resources. Check ok() after construction, since the other methods use
 * the display without testing it.
 */
#include "platform/editor/testing/x_test_host.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace editortest {

namespace {

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Counts the windows below this one, not the window itself: a root with two windows, one of them
// holding a child, gives 3.
int CountTree(Display* display, Window window) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  int total = static_cast<int>(count);
  for (unsigned int i = 0; i < count; ++i) total += CountTree(display, children[i]);
  if (children != nullptr) XFree(children);
  return total;
}

// A server just through many connections (the open-and-close tests) may refuse new ones for
// a moment on a busy machine.
Display* OpenPatiently() {
  // Forty tries with pauses of 50 ms give up after about two seconds.
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) return display;
    Pause(50);
  }
  return nullptr;
}

}  // namespace

XTestHost::XTestHost(int width, int height) {
  display_ = OpenPatiently();
  // parent_ stays 0 here, which is what ok() tests.
  if (display_ == nullptr) return;
  const int screen = DefaultScreen(display_);
  parent_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 10, 10, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, BlackPixel(display_, screen), 0x404040);
  // Must be selected before the window is mapped, or the loop below could miss the MapNotify it
  // waits for and block forever.
  XSelectInput(display_, parent_, StructureNotifyMask);
  XMapWindow(display_, parent_);
  for (;;) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MapNotify) break;
  }
}

XTestHost::~XTestHost() {
  if (display_ == nullptr) return;
  if (parent_ != 0) XDestroyWindow(display_, parent_);
  XCloseDisplay(display_);
}

std::vector<Window> XTestHost::children() {
  std::vector<Window> result;
  Window root = 0;
  Window parent = 0;
  Window* list = nullptr;
  unsigned int count = 0;
  XSync(display_, False);
  if (XQueryTree(display_, parent_, &root, &parent, &list, &count)) {
    result.assign(list, list + count);
    if (list != nullptr) XFree(list);
  }
  return result;
}

CRect XTestHost::geometry(Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return CRect();
  return CRect(attributes.x, attributes.y, attributes.x + attributes.width, attributes.y + attributes.height);
}

cairo_surface_t* XTestHost::capture(Window window) {
  // The editor draws on its own connection; give the server a moment to serve it.
  Pause(60);
  // Waits until the server has handled this connection's requests; the pause above is what gives
  // the editor's separate connection its time.
  XSync(display_, False);
  const CRect size = geometry(window);
  if (size.isEmpty()) return nullptr;
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(size.width()),
                            static_cast<unsigned>(size.height()), AllPlanes, ZPixmap);
  if (image == nullptr) return nullptr;
  cairo_surface_t* picture =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(size.width()), static_cast<int>(size.height()));
  cairo_surface_flush(picture);
  unsigned char* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  for (long y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (long x = 0; x < size.width(); ++x) {
      // XGetPixel hides the image's byte order, and the mask clears the byte that RGB24 leaves
      // unused. Copying the value unchanged relies on a visual that keeps its colours in 0xRRGGBB
      // order.
      row[x] = static_cast<std::uint32_t>(XGetPixel(image, static_cast<int>(x), static_cast<int>(y))) & 0xFFFFFFu;
    }
  }
  // Pixels were written past cairo's own drawing calls, so it has to be told before the surface is
  // used again.
  cairo_surface_mark_dirty(picture);
  XDestroyImage(image);
  return picture;
}

// XTest moves the pointer in screen coordinates, so window pixels are translated first.
CPoint XTestHost::toRoot(Window window, CPoint where) {
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), static_cast<int>(where.h),
                        static_cast<int>(where.v), &x, &y, &child);
  return CPoint(x, y);
}

// Needs at least one point, already in root coordinates. The thread borrows path and done by
// reference, which holds because the join comes before this method returns.
void XTestHost::gesture(std::vector<CPoint> path, const std::function<void()>& idle) {
  std::atomic<bool> done{false};
  std::thread hand([&] {
    Display* own = OpenPatiently();
    if (own == nullptr) {
      // Without this the loop below would never end when no connection can be had.
      done = true;
      return;
    }
    const int screen = DefaultScreen(own);
    XTestFakeMotionEvent(own, screen, static_cast<int>(path[0].h), static_cast<int>(path[0].v), 0);
    XTestFakeButtonEvent(own, 1, True, 0);
    XFlush(own);
    // Gives the editor time to notice the press at the first point before the pointer moves on.
    Pause(80);
    for (std::size_t i = 1; i < path.size(); ++i) {
      XTestFakeMotionEvent(own, screen, static_cast<int>(path[i].h), static_cast<int>(path[i].v), 0);
      XFlush(own);
      Pause(25);
    }
    XTestFakeButtonEvent(own, 1, False, 0);
    // Makes the server process the release before the connection closes.
    XSync(own, False);
    XCloseDisplay(own);
    done = true;
  });
  while (!done) {
    idle();  // a press starts the editor's drag loop in here, which runs until the release
    Pause(5);
  }
  hand.join();
  // The release may arrive after the last idle call, so a few more rounds let the editor finish
  // the gesture and redraw.
  for (int i = 0; i < 3; ++i) {
    Pause(20);
    idle();
  }
}

void XTestHost::drag(Window window, CPoint from, CPoint to, const std::function<void()>& idle) {
  std::vector<CPoint> path;
  constexpr int kSteps = 8;
  // Nine points, both ends included: a drag from 10 to 50 visits 10, 15, 20 and so on, and ends
  // exactly at 50.
  for (int i = 0; i <= kSteps; ++i) {
    path.push_back(
        toRoot(window, CPoint(from.h + (to.h - from.h) * i / kSteps, from.v + (to.v - from.v) * i / kSteps)));
  }
  gesture(std::move(path), idle);
}

void XTestHost::click(Window window, CPoint where, const std::function<void()>& idle) {
  // With a single point the thread skips its move loop, leaving a press, a pause of 80 ms and a
  // release.
  gesture({toRoot(window, where)}, idle);
}

int XTestHost::windowsOnServer() {
  XSync(display_, False);
  return CountTree(display_, DefaultRootWindow(display_));
}

int OpenFileDescriptors() {
  int count = 0;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  while (readdir(folder) != nullptr) ++count;
  closedir(folder);
  return count;
}

// Compares whole 32-bit pixels with the top left one, so the picture must be a 32-bit image with
// at least one pixel.
bool IsBlank(cairo_surface_t* picture) {
  cairo_surface_flush(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  const int width = cairo_image_surface_get_width(picture);
  const int height = cairo_image_surface_get_height(picture);
  const auto first = *reinterpret_cast<const std::uint32_t*>(data);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      if (row[x] != first) return false;
    }
  }
  return true;
}

// Only the part both pictures cover is compared. Each differing pixel adds a 1 x 1 rectangle, so
// pixel (3, 4) contributes 3, 4, 4, 5.
CRect DifferingArea(cairo_surface_t* a, cairo_surface_t* b) {
  const int width = std::min(cairo_image_surface_get_width(a), cairo_image_surface_get_width(b));
  const int height = std::min(cairo_image_surface_get_height(a), cairo_image_surface_get_height(b));
  const unsigned char* da = cairo_image_surface_get_data(a);
  const unsigned char* db = cairo_image_surface_get_data(b);
  CRect area;
  for (int y = 0; y < height; ++y) {
    const auto* ra = reinterpret_cast<const std::uint32_t*>(da + y * cairo_image_surface_get_stride(a));
    const auto* rb = reinterpret_cast<const std::uint32_t*>(db + y * cairo_image_surface_get_stride(b));
    for (int x = 0; x < width; ++x) {
      if ((ra[x] & 0xFFFFFFu) != (rb[x] & 0xFFFFFFu)) area = area.united(CRect(x, y, x + 1, y + 1));
    }
  }
  return area;
}

bool WritePng(cairo_surface_t* picture, const std::string& path) {
  return cairo_surface_write_to_png(picture, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace editortest

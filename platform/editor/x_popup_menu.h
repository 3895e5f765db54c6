// The popup list of an option menu on X11: an override-redirect window below the menu that
// holds the pointer until the user picks an entry or clicks elsewhere.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/editor/draw_context.h"

namespace xeditor {

struct PopupMenuRequest {
  int rootX;  // top left of the list, in root-window pixels
  int rootY;
  int minimumWidth;
  const std::vector<std::string>* entries;
  long selected;  // shown ticked; -1 for none
  CFont font;
};

// Height of one entry in pixels.
constexpr int kPopupEntryHeight = 20;

// The entry under (x, y) in list pixels, or -1 outside the list.
long PopupEntryAt(int x, int y, int width, long entryCount);

// Shows the list and waits for the choice: the chosen index, or -1. Events for other windows
// go to forward.
long RunPopupMenu(Display* display, const PopupMenuRequest& request, const std::function<void(XEvent&)>& forward);

}  // namespace xeditor

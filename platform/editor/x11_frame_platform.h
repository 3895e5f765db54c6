// The frame's platform on X11: a child window of the host's window, drawn with cairo from the
// frame's own picture. Nothing here runs before the host opens the editor.
#pragma once

#include <memory>

#include "platform/editor/frame_platform.h"

// parent is the host's X11 window id. Null when no X server is reachable or parent is 0 or
// not a window.
std::unique_ptr<FramePlatform> MakeX11FramePlatform(CFrame& frame, void* parent);

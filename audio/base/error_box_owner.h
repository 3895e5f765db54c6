#pragma once
// The owner window and caption that error message boxes use. Written on the main thread at start
// (LogStart sets the caption "Vocilex" without owner), read afterwards.

#include <cstdint>
#include <string>

namespace vocilex {

// A native window id (an X11 window on Linux); 0 = none.
using WindowHandle = std::uintptr_t;
constexpr WindowHandle kNoOwnerWindow = 0;

// Stores the caption when one is given (cut to 127 characters) and the owner; returns the previous owner.
WindowHandle SetErrorBoxOwner(WindowHandle owner, const char* caption);
WindowHandle GetErrorBoxOwner();
std::string GetErrorBoxCaption();

}  // namespace vocilex

#pragma once
// Message boxes with the product's caption, formatted printf-style. The format is always the
// program's own text (a literal or a string-table text); outside text goes in as an argument.
// GUI thread only.

#include "audio/base/error_box_owner.h"
#include "audio/base/log.h"

namespace vocilex {

// Longest text a box shows; longer texts are cut.
inline constexpr size_t kMessageBoxTextBytes = 3999;

// The formatted text in a box with the owner and flags, under the error-box caption ("Vocilex").
int VcxMessageBox(WindowHandle owner, unsigned flags, const char* fmt, ...) VOCILEX_PRINTF(3, 4);
// The same without owner, with the information icon.
int VcxInfoBox(const char* fmt, ...) VOCILEX_PRINTF(1, 2);

}  // namespace vocilex

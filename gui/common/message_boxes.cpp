/*
 * Both entry points format through one helper, which cuts the text and presents it under the
 * shared caption.
 */
#include "gui/common/message_boxes.h"

#include <cstdarg>

#include "audio/base/my_error.h"
#include "audio/base/text_format.h"

namespace vocilex {
namespace {

// Takes a va_list because a variadic function cannot pass its "..." on; each caller closes its
// list with va_end after the box returns.
int ShowFormatted(WindowHandle owner, unsigned flags, const char* fmt, va_list args) {
  const std::string text = FormatStringV(kMessageBoxTextBytes, fmt, args);
  return PresentMessageBox(owner, GetErrorBoxCaption(), text, flags);
}

}  // namespace

int VcxMessageBox(WindowHandle owner, unsigned flags, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int result = ShowFormatted(owner, flags, fmt, args);
  va_end(args);
  return result;
}

int VcxInfoBox(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int result = ShowFormatted(kNoOwnerWindow, mb::kIconInformation, fmt, args);
  va_end(args);
  return result;
}

}  // namespace vocilex

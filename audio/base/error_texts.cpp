/*
 * Turns result numbers into texts with switches over the string cache, where a number outside the
 * enum falls to the undefined-error text. System codes take the C library's own errno descriptions
 * instead, so they do not depend on the cache.
 */
#include "audio/base/error_texts.h"

#include <cerrno>
#include <cstring>

#include "audio/base/string_cache.h"

namespace vocilex {

std::string AudioCodecErrorText(int number) {
  switch (number) {
    case AC_OK: return GetResString(120);
    case AC_ERR_OPEN: return GetResString(131);
    case AC_ERR_FORMAT: return GetResString(132);
    case AC_ERR_UNSUPPORTED: return "sound format is not suporting";
    case AC_ERR_READ: return GetResString(142);
    case AC_ERR_WRITE: return GetResString(143);
    case AC_ERR_CONVERT: return GetResString(147);
    default: return GetResString(kStringUndefinedError);
  }
}

std::string VcxVstErrorText(int number) {
  switch (number) {
    case VST_OK: return GetResString(120);
    case VST_ERR_LOAD: return GetResString(153);
    case VST_ERR_NOT_FOUND: return GetResString(154);
    case VST_ERR_FORMAT: return GetResString(155);
    case VST_ERR_NO_AUDIO: return GetResString(156);
    case VST_ERR_EXCEPTION: return GetResString(149);
    default: return GetResString(kStringUndefinedError);
  }
}

std::string Win32ErrorText(uint32_t code) {
  // Larger codes would turn negative in the cast to int; 0x80004005, for example, returns empty
  // here.
  if (code > 0x7fffffffu) return {};
  // strerrordesc_np knows only real errno values; unknown codes have no message.
  const char* text = strerrordesc_np(static_cast<int>(code));
  if (text == nullptr) return {};
  std::string message = text;
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n')) message.pop_back();
  return message;
}

// Reads errno at once, so call it directly after the failing step, before another call changes the
// value.
std::string LastWin32ErrorText() { return Win32ErrorText(static_cast<uint32_t>(errno)); }

}  // namespace vocilex

/*
 * Builds the exception's text while it is constructed, so Text only hands out a finished string.
 * Each constructor reduces its arguments to a caption, and FormatErrorText then combines it with
 * the system's text for the code as the mode demands.
 */
#include "audio/base/win32_custom_exception.h"

#include <cstdarg>

#include "audio/base/error_texts.h"
#include "audio/base/string_cache.h"
#include "audio/base/text_format.h"

namespace vocilex {
namespace {
constexpr size_t kMaxCaptionBytes = 4095;
constexpr size_t kMaxFormatCharacters = 1023;
}  // namespace

CWin32CustomException::CWin32CustomException(int mode, uint32_t code) : mode_(mode), code_(code) {
  FormatErrorText({});
}

CWin32CustomException::CWin32CustomException(int mode, uint32_t code, const char* fmt, ...) : mode_(mode), code_(code) {
  va_list args;
  va_start(args, fmt);
  std::string caption = FormatStringV(kMaxCaptionBytes, fmt, args);
  va_end(args);
  FormatErrorText(caption);
}

CWin32CustomException::CWin32CustomException(int mode, uint32_t code, StringId format, ...) : mode_(mode), code_(code) {
  std::string pattern;
  // Reads the table and not the cache, so it does not depend on LoadResStrings having run. A
  // missing id leaves the pattern empty, and with it the caption.
  LoadTableString(format.id, pattern);
  Utf8CutCharacters(pattern, kMaxFormatCharacters);
  va_list args;
  va_start(args, format);
  std::string caption = FormatStringV(kMaxCaptionBytes, pattern.c_str(), args);
  va_end(args);
  FormatErrorText(caption);
}

void CWin32CustomException::FormatErrorText(const std::string& caption) {
  if (mode_ == kWithSystemText) {
    std::string message = Win32ErrorText(code_);
    // The extra 64 bytes hold the fixed words and eight hex digits, 31 bytes in all, so even a
    // caption of full length keeps its error code.
    text_ = message.empty() ? FormatString(kMaxCaptionBytes + 64, "%s Unknown error code 0x%08lX.", caption.c_str(),
                                           static_cast<unsigned long>(code_))
                            : FormatString(2 * kMaxCaptionBytes, "%s %s", caption.c_str(), message.c_str());
  } else if (mode_ == kCaptionOnly) {
    text_ = caption;
  } else {
    // A mode outside the two known ones is accepted and gives an empty text.
    text_.clear();
  }
}

}  // namespace vocilex

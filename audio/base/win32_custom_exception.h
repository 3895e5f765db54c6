#pragma once
// An exception that carries a system error code (an errno value, or an HRESULT-style code of our
// D-Bus layer) together with a message built when it is thrown.

#include <cstdint>
#include <string>

#include "audio/base/log.h"

namespace vocilex {

// A string-table id whose text is the caption format.
struct StringId {
  unsigned id;
};

class CWin32CustomException {
 public:
  enum Mode : int {
    kWithSystemText = 0,  // the caption, a blank and the system text of the code
    kCaptionOnly = 1,     // the caption alone
  };

  CWin32CustomException(int mode, uint32_t code);
  CWin32CustomException(int mode, uint32_t code, const char* fmt, ...) VOCILEX_PRINTF(4, 5);
  // The caption format is the string-table text of the id (at most 1023 characters).
  CWin32CustomException(int mode, uint32_t code, StringId format, ...);
  virtual ~CWin32CustomException() = default;

  int Mode() const { return mode_; }
  uint32_t Code() const { return code_; }
  // The message; empty when the mode builds none.
  const std::string& Text() const { return text_; }

 private:
  void FormatErrorText(const std::string& caption);

  int mode_;
  uint32_t code_;
  std::string text_;
};

}  // namespace vocilex

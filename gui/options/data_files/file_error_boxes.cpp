#include "gui/options/data_files/file_error_boxes.h"

#include <cstdio>

#include "audio/base/error_texts.h"
#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "gui/common/last_error_text.h"
#include "gui/common/message_boxes.h"

namespace vocilex {

namespace {
constexpr unsigned kStrComError = 161;
}  // namespace

void ShowLastFileError(WindowHandle owner) {
  const std::string text = GetLastErrorText();
  if (text.empty()) return;
  LogTrace("%s", text.c_str());
  VcxMessageBox(owner, mb::kIconError, "%s", text.c_str());
}

void ShowComError(const std::string& text, uint32_t code, WindowHandle owner) {
  // The string-table text is filled by hand: its places are ours, the values are outside text.
  std::string message = FillResString(kStrComError, {text});
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", code);
  const size_t at = message.find("%x");
  if (at != std::string::npos) message.replace(at, 2, hex);
  const size_t reason = message.find("%s", at == std::string::npos ? 0 : at);
  if (reason != std::string::npos) message.replace(reason, 2, Win32ErrorText(code));
  LogError("%s", message.c_str());
  VcxMessageBox(owner, mb::kIconError, "%s", message.c_str());
}

}  // namespace vocilex

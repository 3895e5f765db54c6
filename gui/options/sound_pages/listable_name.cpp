/*
 * Checks a name as a whole for emptiness and valid UTF-8, then byte by byte for forbidden
 * characters.
 */
#include "gui/options/sound_pages/listable_name.h"

#include <QUtf8StringView>

namespace vocilex {

bool IsListableName(const std::string& name) {
  if (name.empty() || !QUtf8StringView(name).isValidUtf8()) return false;
  // Unsigned, because bytes from 0x80 up would be negative as signed char and fail the test
  // against 0x20.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  }
  return true;
}

}  // namespace vocilex

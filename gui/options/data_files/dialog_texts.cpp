/*
 * Texts come straight from the string table; an id without an entry yields a fixed marker text
 * instead.
 */
#include "gui/options/data_files/dialog_texts.h"

#include <string>

#include "audio/base/string_cache.h"

namespace vocilex {

QString DialogText(unsigned dialog, unsigned control) {
  std::string text;
  if (!LoadTableString(dialog * 10000 + control, text)) text = kStringNotFound;
  return QString::fromStdString(text);
}

}  // namespace vocilex

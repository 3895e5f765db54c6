#include "gui/options/general_pages/page_texts.h"

#include "audio/base/string_cache.h"
#include "gui/skin/main_window_skin.h"

namespace vocilex {

QString PageText(const char* english, const char* german) {
  return QString::fromUtf8(GetStringLanguage() == StringLanguage::German ? german : english);
}

QString TableQString(unsigned id) { return QString::fromStdString(TableText(id)); }

}  // namespace vocilex

/*
 * Converts string-table texts, which TableText gives as UTF-8, to QString.
 */
#include "gui/options/general_pages/page_texts.h"

#include "gui/skin/main_window_skin.h"

namespace vocilex {

QString TableQString(unsigned id) { return QString::fromStdString(TableText(id)); }

}  // namespace vocilex

#pragma once
// A string-table text as a QString, for the pages' labels and buttons.

#include <QString>

namespace vocilex {

QString TableQString(unsigned id);

}  // namespace vocilex

#pragma once
// Texts of the page layouts (labels, group captions) that have no string-table id, in the
// language the string table was set to: English, or German on a German desktop.

#include <QString>

namespace vocilex {

QString PageText(const char* english, const char* german);
// A string-table text as a QString.
QString TableQString(unsigned id);

}  // namespace vocilex

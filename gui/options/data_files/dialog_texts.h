#pragma once
// Texts of the options dialogs' controls, from the string tables in the desktop's language.
// A control's text has the id dialog * 10000 + control id; the dialog's caption is control 0,
// and labels without a control id of their own are numbered from 9001.

#include <QString>

namespace vocilex {

QString DialogText(unsigned dialog, unsigned control);

}  // namespace vocilex

#pragma once
// Qt's own texts (standard buttons, message boxes, wizards, file dialogs) in the language the
// program shows its own texts in. GUI thread only, after the QApplication exists.

#include <QString>

#include "resources/strings/string_table.h"

namespace vocilex {

// Where Qt's translation catalogues are installed.
QString QtTranslationsFolder();

// Puts Qt's catalogue for `language` in place of the one installed before. English needs none:
// Qt's texts are English. A missing catalogue leaves Qt's texts English and is only logged.
// Returns whether a catalogue is in use. Widgets created afterwards take the texts.
bool InstallQtTranslations(StringLanguage language, const QString& folder = QtTranslationsFolder());

}  // namespace vocilex

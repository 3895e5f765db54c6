#include "gui/common/qt_translations.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QWizard>

#include "audio/base/testing/temp_folder.h"

namespace vocilex {
namespace {

// Qt's buttons take the language installed last: English or a folder without the catalogue
// puts back Qt's English texts in place of the German ones.
TEST(QtTranslationsTest, StandardButtonsFollowTheProgramsLanguage) {
  const testing::TempFolder empty;
  const struct Case {
    StringLanguage language;
    QString folder;
    bool installed;
    const char* cancel;
    const char* next;
  } cases[] = {
      {StringLanguage::German, QtTranslationsFolder(), true, "Abbrechen", "&Weiter >"},
      {StringLanguage::German, QString::fromStdString(empty.Path()), false, "Cancel", "&Next >"},
      {StringLanguage::German, QtTranslationsFolder(), true, "Abbrechen", "&Weiter >"},
      {StringLanguage::English, QtTranslationsFolder(), false, "Cancel", "&Next >"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.toStdString() + " " + c.cancel);
    EXPECT_EQ(InstallQtTranslations(c.language, c.folder), c.installed);
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().toStdString(), c.cancel);
    QWizard wizard;
    wizard.setWizardStyle(QWizard::ModernStyle);
    EXPECT_EQ(wizard.button(QWizard::NextButton)->text().toStdString(), c.next);
  }
}

}  // namespace
}  // namespace vocilex

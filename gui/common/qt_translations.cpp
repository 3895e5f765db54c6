#include "gui/common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "audio/base/log.h"

namespace vocilex {
namespace {

// The catalogue of Qt's widgets module; "qt_<code>" bundles it with modules we do not use.
QString CatalogueName(StringLanguage language) {
  return language == StringLanguage::German ? QStringLiteral("qtbase_de") : QString();
}

// Owned by the application, so it goes with it.
QPointer<QTranslator>& Installed() {
  static QPointer<QTranslator> translator;
  return translator;
}

}  // namespace

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallQtTranslations(StringLanguage language, const QString& folder) {
  QPointer<QTranslator>& installed = Installed();
  delete installed.data();  // a deleted translator removes itself from the application
  const QString name = CatalogueName(language);
  if (name.isEmpty()) return false;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(name, folder)) {
    LogInfo("Qt's texts stay English: no %s.qm in %s", qUtf8Printable(name), qUtf8Printable(folder));
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return true;
}

}  // namespace vocilex

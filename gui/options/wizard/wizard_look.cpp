#include "gui/options/wizard/wizard_look.h"

#include <QPixmap>
#include <QWizard>

#include "audio/base/paths.h"
#include "gui/common/dialog_look.h"

namespace vocilex {
namespace {

constexpr int kHeaderLogoSize = 50;

}  // namespace

void ApplyWizardLook(QWizard& wizard) {
  wizard.setPalette(DialogPalette());  // the look every dialog of the program shares
  wizard.setAutoFillBackground(true);
  // The program's mark, drawn with the other pictures; the header goes without it when absent.
  const QPixmap mark(QString::fromStdString(GetExeFolder() + "pictures/vocilex.png"));
  if (!mark.isNull()) {
    wizard.setPixmap(QWizard::LogoPixmap,
                     mark.scaled(kHeaderLogoSize, kHeaderLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
}

}  // namespace vocilex

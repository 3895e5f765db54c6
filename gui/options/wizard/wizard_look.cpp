#include "gui/options/wizard/wizard_look.h"

#include <QPalette>
#include <QPixmap>
#include <QWizard>

#include "audio/base/paths.h"

namespace vocilex {
namespace {

constexpr int kHeaderLogoSize = 50;

QPalette WizardPalette() {
  const QColor window("#1B1E24"), panel("#242830"), raised("#2E333D"), border("#3A404C");
  const QColor text("#E7E9EC"), secondary("#9BA3AE"), accent("#2FC6B4");
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, panel);
  palette.setColor(QPalette::AlternateBase, raised);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, raised);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Highlight, accent);
  palette.setColor(QPalette::HighlightedText, window);
  palette.setColor(QPalette::Light, border);
  palette.setColor(QPalette::Midlight, border);
  palette.setColor(QPalette::Mid, border);
  palette.setColor(QPalette::Dark, window);
  palette.setColor(QPalette::Shadow, Qt::black);
  palette.setColor(QPalette::ToolTipBase, panel);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, secondary);
  // Disabled: the normal colours at 40 % over the window.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    QColor dimmed = text;
    dimmed.setAlphaF(0.4f);
    palette.setColor(QPalette::Disabled, role, dimmed);
  }
  palette.setColor(QPalette::Disabled, QPalette::Button, panel);
  palette.setColor(QPalette::Disabled, QPalette::Highlight, border);
  return palette;
}

}  // namespace

void ApplyWizardLook(QWizard& wizard) {
  wizard.setPalette(WizardPalette());
  wizard.setAutoFillBackground(true);
  // The program's mark, drawn with the other pictures; the header goes without it when absent.
  const QPixmap mark(QString::fromStdString(GetExeFolder() + "pictures/vocilex.png"));
  if (!mark.isNull()) {
    wizard.setPixmap(QWizard::LogoPixmap,
                     mark.scaled(kHeaderLogoSize, kHeaderLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
}

}  // namespace vocilex

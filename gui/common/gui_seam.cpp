#include "gui/common/gui_seam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QWidget>

#include "audio/base/my_error.h"

namespace vocilex {
namespace {

QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & 0xF0) {
    case mb::kIconError: return QMessageBox::Critical;
    case mb::kIconQuestion: return QMessageBox::Question;
    case mb::kIconWarning: return QMessageBox::Warning;
    case mb::kIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

class DesktopSeam : public GuiSeam {
 public:
  int ShowMessageBox(WindowHandle owner, const std::string& caption, const std::string& text, unsigned flags) override {
    QWidget* parent = owner != kNoOwnerWindow ? QWidget::find(static_cast<WId>(owner)) : nullptr;
    QMessageBox box(IconOf(flags), caption.empty() ? QApplication::applicationDisplayName() : QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::NoButton, parent);
    const bool question = (flags & 0xF) == mb::kYesNo;
    if (question) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    } else {
      box.setStandardButtons(QMessageBox::Ok);
    }
    if (flags & mb::kTopmost) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (flags & mb::kSetForeground) box.activateWindow();
    const int answer = box.exec();
    if (!question) return mb::kIdOk;
    return answer == QMessageBox::Yes ? mb::kIdYes : mb::kIdNo;
  }
  bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

DesktopSeam desktopSeam;
GuiSeam* installed = nullptr;

}  // namespace

GuiSeam& CurrentGuiSeam() { return installed != nullptr ? *installed : desktopSeam; }

void InstallGuiSeam(GuiSeam* seam) {
  installed = seam;
  SetMessageBoxPresenter([](WindowHandle owner, const std::string& caption, const std::string& text, unsigned flags) {
    return CurrentGuiSeam().ShowMessageBox(owner, caption, text, flags);
  });
}

}  // namespace vocilex

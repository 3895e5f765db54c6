/*
 * Answers the program's requests for boxes, file dialogs, popup menus and documents with Qt
 * widgets, unless another seam is installed. CurrentGuiSeam picks the target anew on each call, so
 * a change of seam takes effect with the next request. Direct callers get the desktop without any
 * set-up, but InstallGuiSeam has to run before the program's message boxes come this way, because
 * it registers the presenter. The base class's own methods let a seam get by with just the two
 * pure virtual ones.
 */
#include "gui/common/gui_seam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <map>

#include "audio/base/my_error.h"
#include "gui/common/desktop_opener.h"

namespace vocilex {
namespace {

// A handle that matches no widget of this process also gives null, and the box or dialog then
// opens without a parent.
QWidget* OwnerWidget(WindowHandle owner) {
  return owner != kNoOwnerWindow ? QWidget::find(static_cast<WId>(owner)) : nullptr;
}

// The icon is a number in bits 4 to 7, not a set of separate flags, so the whole field is masked
// out and compared.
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
    QWidget* parent = OwnerWidget(owner);
    QMessageBox box(IconOf(flags),
                    caption.empty() ? QApplication::applicationDisplayName() : QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::NoButton, parent);
    // The low four bits hold the button set as a number too; whatever is not kYesNo gets a single
    // OK.
    const bool question = (flags & 0xF) == mb::kYesNo;
    if (question) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    } else {
      box.setStandardButtons(QMessageBox::Ok);
    }
    // This has to come before exec(): changing a window flag hides a window that is already shown.
    if (flags & mb::kTopmost) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (flags & mb::kSetForeground) box.activateWindow();
    // A nested event loop runs here until the user answers, so timers and queued calls go on while
    // the caller waits.
    const int answer = box.exec();
    if (!question) return mb::kIdOk;
    return answer == QMessageBox::Yes ? mb::kIdYes : mb::kIdNo;
  }
  // The box lives on the heap because it outlasts this call. It deletes itself on closing, or goes
  // with its owner widget, and in both cases the QPointer in the map turns null.
  int ShowNotice(WindowHandle owner, const std::string& caption, const std::string& text, unsigned flags) override {
    auto* box = new QMessageBox(
        IconOf(flags), caption.empty() ? QApplication::applicationDisplayName() : QString::fromStdString(caption),
        QString::fromStdString(text), QMessageBox::Ok, OwnerWidget(owner));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    if (flags & mb::kSetForeground) box->activateWindow();
    // Boxes the user closed have gone from the map's pointers; their entries are dropped here.
    std::erase_if(notices_, [](const auto& entry) { return entry.second.isNull(); });
    // The counter is raised before use, so the first id is 1. Ids are not handed out again when
    // entries go, so a late CloseNotice cannot hit a newer box.
    notices_[++lastNotice_] = box;
    return lastNotice_;
  }
  void CloseNotice(int id) override {
    const auto found = notices_.find(id);
    if (found == notices_.end()) return;
    // The user may have closed the box already; its entry then still stands with a null pointer.
    if (found->second) found->second->close();
    notices_.erase(found);
  }
  bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
  // The callback may run after this returns, so it must not refer to the caller's locals.
  void OpenUrlReporting(const QUrl& url, std::function<void()> failed) override {
    OpenWithDesktopOpener(url, std::move(failed));
  }

  std::string GetOpenFileName(WindowHandle owner, const std::string& caption, const std::string& start,
                              const std::string& filter) override {
    return QFileDialog::getOpenFileName(OwnerWidget(owner), QString::fromStdString(caption),
                                        QString::fromStdString(start), QString::fromStdString(filter))
        .toStdString();
  }
  std::vector<std::string> GetOpenFileNames(WindowHandle owner, const std::string& caption, const std::string& start,
                                            const std::string& filter) override {
    std::vector<std::string> names;
    for (const QString& name :
         QFileDialog::getOpenFileNames(OwnerWidget(owner), QString::fromStdString(caption),
                                       QString::fromStdString(start), QString::fromStdString(filter))) {
      names.push_back(name.toStdString());
    }
    return names;
  }
  std::string GetSaveFileName(WindowHandle owner, const std::string& caption, const std::string& start,
                              const std::string& filter) override {
    return QFileDialog::getSaveFileName(OwnerWidget(owner), QString::fromStdString(caption),
                                        QString::fromStdString(start), QString::fromStdString(filter))
        .toStdString();
  }
  std::string GetExistingDirectory(WindowHandle owner, const std::string& caption, const std::string& start) override {
    return QFileDialog::getExistingDirectory(OwnerWidget(owner), QString::fromStdString(caption),
                                             QString::fromStdString(start))
        .toStdString();
  }
  int RunPopupMenu(QMenu& menu, const QPoint& at) override {
    const QAction* chosen = menu.exec(at);
    // An action without data also gives 0 and cannot be told from a dismissed menu.
    return chosen == nullptr ? 0 : chosen->data().toInt();
  }

 private:
  std::map<int, QPointer<QMessageBox>> notices_;
  int lastNotice_ = 0;
};

// A static object can be built before the application object, so its construction must not create
// widgets.
DesktopSeam desktopSeam;
// Not owned: a seam must be replaced here before it is destroyed.
GuiSeam* installed = nullptr;

}  // namespace

std::string GuiSeam::GetOpenFileName(WindowHandle, const std::string&, const std::string&, const std::string&) {
  return {};
}
std::vector<std::string> GuiSeam::GetOpenFileNames(WindowHandle, const std::string&, const std::string&,
                                                   const std::string&) {
  return {};
}
std::string GuiSeam::GetSaveFileName(WindowHandle, const std::string&, const std::string&, const std::string&) {
  return {};
}
std::string GuiSeam::GetExistingDirectory(WindowHandle, const std::string&, const std::string&) { return {}; }
int GuiSeam::RunPopupMenu(QMenu&, const QPoint&) { return 0; }
// The answer is dropped and each notice gets the same id, which does no harm as the default
// CloseNotice ignores it.
int GuiSeam::ShowNotice(WindowHandle owner, const std::string& caption, const std::string& text, unsigned flags) {
  ShowMessageBox(owner, caption, text, flags);
  return 1;
}
void GuiSeam::CloseNotice(int) {}
// Here `failed` runs before the call returns.
void GuiSeam::OpenUrlReporting(const QUrl& url, std::function<void()> failed) {
  if (!OpenUrl(url)) failed();
}

GuiSeam& CurrentGuiSeam() { return installed != nullptr ? *installed : desktopSeam; }

void InstallGuiSeam(GuiSeam* seam) {
  installed = seam;
  // The seam is looked up when a box is shown, not captured, so the presenter keeps no pointer to
  // a seam that has been replaced.
  SetMessageBoxPresenter([](WindowHandle owner, const std::string& caption, const std::string& text, unsigned flags) {
    return CurrentGuiSeam().ShowMessageBox(owner, caption, text, flags);
  });
}

}  // namespace vocilex

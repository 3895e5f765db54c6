#include "testserver/editor/editor_support.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "testserver/editor/vcx_vst_edit_dialog.h"
#include "testserver/stream/test_effect_stream.h"

namespace vocilex {

namespace {

int ShowBox(const std::string& caption, const std::string& text, unsigned flags) {
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(QString::fromStdString(text));
  box.setObjectName(QStringLiteral("VocilexMessageBox"));
  const unsigned icon = flags & 0xF0;
  box.setIcon(icon == mb::kIconError      ? QMessageBox::Critical
              : icon == mb::kIconWarning  ? QMessageBox::Warning
              : icon == mb::kIconQuestion ? QMessageBox::Question
                                          : QMessageBox::Information);
  // The box belongs to no window of the client that asked (another process): it stays above
  // every window, topmost or not, so that a click into the client's windows cannot bury it
  // while the client waits for its answer.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  if ((flags & 0xF) == mb::kYesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? mb::kIdYes : mb::kIdNo;
  }
  box.exec();
  return mb::kIdOk;
}

}  // namespace

void InstallEditorMessageBoxes() {
  SetMessageBoxPresenter([](WindowHandle, const std::string& caption, const std::string& text, unsigned flags) {
    QApplication* application = qApp;
    if (application == nullptr) return mb::kIdOk;
    if (QThread::currentThread() == application->thread()) return ShowBox(caption, text, flags);
    int answer = mb::kIdOk;
    QMetaObject::invokeMethod(
        application, [&] { answer = ShowBox(caption, text, flags); }, Qt::BlockingQueuedConnection);
    return answer;
  });
}

bool ShowEditorDialog(VcxVstEffect& host, WindowHandle parent) { return VcxVstEditDialog::Config(host, parent); }

void CloseEditorDialogs(TestEffectStream& stream) {
  for (int kind = 0; kind < 3; ++kind) stream.GetEffect(kind)->CloseConfig();
}

}  // namespace vocilex

/*
 * Starts xdg-open as a separate process and reports failure through a callback. A missing opener,
 * a failed start and a bad exit each have their own path, and each calls back once at most. The
 * process object deletes itself when its run is over.
 */
#include "gui/common/desktop_opener.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "audio/base/log.h"

namespace vocilex {

void OpenWithDesktopOpener(const QUrl& url, std::function<void()> failed) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    LogWarning("No desktop opener (xdg-open) for %s", url.toString().toUtf8().constData());
    // Deferred to the event loop, so the callback does not run before this function has returned,
    // even here.
    QTimer::singleShot(0, [failed = std::move(failed)] { failed(); });
    return;
  }
  // No parent: an opener that waits for the viewer it started may outlive this program, and must
  // not be killed with it.
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({url.toString(QUrl::FullyEncoded)});
  process->setStandardOutputFile(QProcess::nullDevice());
  // Shared because both handlers below need the one callback.
  auto report = std::make_shared<std::function<void()>>(std::move(failed));
  QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
    // Other errors, such as a crash, are followed by finished, which reports them; handling them
    // here too would report twice.
    if (error != QProcess::FailedToStart) return;
    LogWarning("The desktop opener did not start: %s", process->errorString().toUtf8().constData());
    process->deleteLater();
    (*report)();
  });
  QObject::connect(
      process, &QProcess::finished, process, [process, report, url](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status == QProcess::NormalExit && exitCode == 0) return;
        LogWarning("The desktop opener failed (exit code %d) on %s: %s", exitCode, url.toString().toUtf8().constData(),
                   QString::fromLocal8Bit(process->readAllStandardError()).trimmed().toUtf8().constData());
        (*report)();
      });
  // Started only after both handlers are connected, so an early failure is not missed.
  process->start();
}

}  // namespace vocilex

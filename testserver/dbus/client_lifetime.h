#pragma once
// How long the test server lives: its clients are the unique bus names that called it, and a
// client whose connection goes is released. With no client left (and at start) the delayed
// shutdown runs: when it passes without a call the server ends; a call within it keeps the
// server alive.
//
// Main thread.

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>

namespace vocilex {

class ClientLifetime : public QObject {
 public:
  static constexpr int kShutdownDelayMs = 5000;

  // onIdle runs once the delay has passed without a client.
  ClientLifetime(const QDBusConnection& connection, std::function<void()> onIdle, int delayMs = kShutdownDelayMs);

  // A call from uniqueName: it becomes a client (watched) and the shutdown is called off.
  void NoteCaller(const QString& uniqueName);
  // Forgets every client (they were disconnected) and lets the shutdown run.
  void ReleaseAll();
  int ClientCount() const { return static_cast<int>(clients_.size()); }

 private:
  void Release(const QString& uniqueName);
  void Arm();

  QDBusServiceWatcher watcher_;
  QSet<QString> clients_;
  QTimer shutdown_;
  std::function<void()> onIdle_;
};

}  // namespace vocilex

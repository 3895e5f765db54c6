/*
 * Keeps a set of calling bus names and a single-shot timer that runs only while the set is empty.
 * NoteCaller stops the timer and watches a new name; Release, reached from the watcher's signal or
 * a negative bus lookup, drops it. Losing the last name starts the delay again, and its timeout
 * calls onIdle_.
 */
#include "testserver/dbus/client_lifetime.h"

#include <QDBusConnectionInterface>

#include "audio/base/log.h"

namespace vocilex {

ClientLifetime::ClientLifetime(const QDBusConnection& connection, std::function<void()> onIdle, int delayMs)
    : watcher_(QString(), connection, QDBusServiceWatcher::WatchForUnregistration), onIdle_(std::move(onIdle)) {
  shutdown_.setSingleShot(true);
  shutdown_.setInterval(delayMs);
  QObject::connect(&shutdown_, &QTimer::timeout, this, [this] {
    if (clients_.isEmpty() && onIdle_) onIdle_();
  });
  QObject::connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
                   [this](const QString& name) { Release(name); });
  Arm();
}

void ClientLifetime::NoteCaller(const QString& uniqueName) {
  if (uniqueName.isEmpty()) return;
  shutdown_.stop();
  if (clients_.contains(uniqueName)) return;
  clients_.insert(uniqueName);
  watcher_.addWatchedService(uniqueName);
  // The connection may have gone between its call and the watch: ask the bus once.
  const QDBusConnectionInterface* bus = watcher_.connection().interface();
  // With no other client, this Release restarts the delay stopped above, so a caller already gone
  // cannot hold the server open.
  if (bus != nullptr && !bus->isServiceRegistered(uniqueName).value()) Release(uniqueName);
}

void ClientLifetime::ReleaseAll() {
  for (const QString& name : clients_) watcher_.removeWatchedService(name);
  clients_.clear();
  Arm();
}

void ClientLifetime::Release(const QString& uniqueName) {
  // False for a name already released, so a late signal does not restart a running delay.
  if (!clients_.remove(uniqueName)) return;
  watcher_.removeWatchedService(uniqueName);
  if (clients_.isEmpty()) Arm();
}

void ClientLifetime::Arm() {
  LogInfo("No client left: the test server ends in %d ms unless called", shutdown_.interval());
  shutdown_.start();
}

}  // namespace vocilex

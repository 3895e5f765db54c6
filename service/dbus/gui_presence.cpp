#include "service/dbus/gui_presence.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include "audio/base/log.h"

namespace vocilex {

GuiPresence::GuiPresence(const QDBusConnection& connection, const QString& guiName)
    : connection_(connection),
      guiName_(guiName),
      watcher_(guiName, connection, QDBusServiceWatcher::WatchForOwnerChange) {
  // The watcher subscribes before any Watch, so an owner that leaves right after Watch read it
  // is still noticed.
  QObject::connect(
      &watcher_, &QDBusServiceWatcher::serviceOwnerChanged,
      [this](const QString&, const QString& oldOwner, const QString& newOwner) { OnOwnerChanged(oldOwner, newOwner); });
}

GuiPresence::~GuiPresence() = default;

bool GuiPresence::Watch() {
  QString owner;
  if (connection_.isConnected() && connection_.interface()) {
    const QDBusReply<QString> reply = connection_.interface()->serviceOwner(guiName_);
    if (reply.isValid()) owner = reply.value();
  }
  std::lock_guard<std::mutex> lock(ownerLock_);
  watchedOwner_ = owner;
  ownerGone_ = false;
  if (owner.isEmpty()) LogInfo("GuiPresence::Watch: %s has no owner; the GUI is not watched", qPrintable(guiName_));
  return !owner.isEmpty();
}

void GuiPresence::StopWatching() {
  std::lock_guard<std::mutex> lock(ownerLock_);
  watchedOwner_.clear();
  ownerGone_ = false;
}

void GuiPresence::OnOwnerChanged(const QString& oldOwner, const QString& newOwner) {
  std::lock_guard<std::mutex> lock(ownerLock_);
  // Any change away from the watched owner means that GUI has ended, even when another GUI
  // takes the name at once.
  if (!watchedOwner_.isEmpty() && oldOwner == watchedOwner_ && newOwner != watchedOwner_) ownerGone_ = true;
}

}  // namespace vocilex

/*
 * Decides whether a bus caller shares this process's effective user by asking the bus for the
 * sender's uid, and builds the error reply for callers that are turned away. Verdicts are kept by
 * sender name, so a connection costs one blocking query until the table is emptied.
 */
#include "service/dbus/own_user_callers.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>

#include "audio/base/log.h"

namespace vocilex {

namespace {

constexpr qsizetype kMaxRememberedSenders = 256;

}  // namespace

bool OwnUserCallers::Admits(const QDBusMessage& call, const QDBusConnection& connection) {
  const QString sender = call.service();
  if (sender.isEmpty()) return false;
  if (const auto known = admitted_.constFind(sender); known != admitted_.constEnd()) return known.value();
  QDBusConnectionInterface* bus = connection.interface();
  if (bus == nullptr) return false;
  const QDBusReply<uint> user = bus->serviceUid(sender);
  // A failed query is not remembered, so the sender's next call asks the bus again.
  if (!user.isValid()) {
    LogWarning("D-Bus caller %s: the bus does not tell its user (%s); refused", qUtf8Printable(sender),
               qUtf8Printable(user.error().message()));
    return false;
  }
  const bool own = user.value() == ::geteuid();
  if (!own) LogWarning("D-Bus caller %s runs as user %u, not as this one; its calls are refused",
                       qUtf8Printable(sender), user.value());
  // Clearing before the insert keeps the table at 256 entries or fewer: the 257th sender empties
  // it and becomes its single entry.
  if (admitted_.size() >= kMaxRememberedSenders) admitted_.clear();
  admitted_.insert(sender, own);
  return own;
}

QDBusMessage OwnUserCallers::Refusal(const QDBusMessage& call) {
  return call.createErrorReply(QDBusError::AccessDenied,
                               QStringLiteral("%1 is served to the user who runs it only").arg(call.member()));
}

}  // namespace vocilex

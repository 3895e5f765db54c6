/*
 * Asks the bus for a name and translates its answer into three outcomes, so that callers can tell
 * a name held elsewhere from a request that failed outright. Both functions check the connection
 * first, because interface() returns null without one.
 */
#include "service/dbus/bus_name_claim.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include "audio/base/log.h"

namespace vocilex {

BusNameClaim ClaimBusName(const QDBusConnection& connection, const QString& name) {
  const std::string text = name.toStdString();
  if (!connection.isConnected() || !connection.interface()) {
    LogError("ClaimBusName: no bus connection for \"%s\"", text.c_str());
    return BusNameClaim::kFailed;
  }
  // DontQueueService makes the bus answer at once instead of lining this connection up behind the
  // owner; DontAllowReplacement keeps later claimants from taking the name over.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = connection.interface()->registerService(
      name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid()) {
    const std::string error = reply.error().message().toStdString();
    LogError("ClaimBusName: the bus refused \"%s\": %s", text.c_str(), error.c_str());
    return BusNameClaim::kFailed;
  }
  switch (reply.value()) {
    case QDBusConnectionInterface::ServiceRegistered: return BusNameClaim::kAcquired;
    case QDBusConnectionInterface::ServiceNotRegistered:
    case QDBusConnectionInterface::ServiceQueued: return BusNameClaim::kHeldByOther;
  }
  return BusNameClaim::kFailed;
}

void ReleaseBusName(const QDBusConnection& connection, const QString& name) {
  if (connection.isConnected() && connection.interface()) connection.interface()->unregisterService(name);
}

}  // namespace vocilex

#pragma once
// One request for a well-known bus name, without queueing behind its owner, and its release.
// Blocking calls to the bus; service thread.

#include <QDBusConnection>
#include <QString>

namespace vocilex {

enum class BusNameClaim {
  kAcquired,     // the name is ours (also when it already was)
  kHeldByOther,  // another connection owns it; worth asking again later
  kFailed,       // no bus, or the bus refused the request; asking again will not help
};

BusNameClaim ClaimBusName(const QDBusConnection& connection, const QString& name);
// Gives the name up; harmless when it is not ours.
void ReleaseBusName(const QDBusConnection& connection, const QString& name);

}  // namespace vocilex

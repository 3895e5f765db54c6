#include "service/dbus/dbus_server_bus.h"

#include "service/dbus/bus_name_claim.h"
#include "service/dbus/bus_names.h"

namespace vocilex {

DbusServerBus::DbusServerBus(const QDBusConnection& connection, CVocilexControl& control)
    : connection_(connection), control_(control), gui_(connection, QLatin1String(kGuiBusName)) {}

ServerBus::NameClaim DbusServerBus::AcquireServerName() {
  switch (ClaimBusName(connection_, QLatin1String(kServerBusName))) {
    case BusNameClaim::kAcquired: return NameClaim::kAcquired;
    case BusNameClaim::kHeldByOther: return NameClaim::kHeldByOther;
    case BusNameClaim::kFailed: break;
  }
  return NameClaim::kFailed;
}

void DbusServerBus::ReleaseServerName() {
  // Sent before the name goes, so the GUI hears of the orderly stop first and does not start
  // the service again. Only the first release finds the object still served.
  control_.EmitStopping();
  ReleaseBusName(connection_, QLatin1String(kServerBusName));
  control_.Unexport();
}

bool DbusServerBus::WatchGui() { return gui_.Watch(); }
bool DbusServerBus::GuiStillPresent() { return gui_.StillPresent(); }
void DbusServerBus::StopWatchingGui() { gui_.StopWatching(); }
void DbusServerBus::EmitEmoticsChanged() { control_.EmitEmoticsChanged(); }
void DbusServerBus::EmitOsciReady() { control_.EmitOsciReady(); }

}  // namespace vocilex

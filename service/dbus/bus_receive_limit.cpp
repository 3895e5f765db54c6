#include "service/dbus/bus_receive_limit.h"

#include <dbus/dbus.h>

#include <QDBusConnection>

#include "audio/base/log.h"

namespace vocilex {

namespace {

// Room for two of the largest messages the bus protocol allows (128 MiB each): one being
// handled while the next arrives.
constexpr long kMaxReceivedBytes = 2L * DBUS_MAXIMUM_MESSAGE_LENGTH;

}  // namespace

void ReceiveAnyBusMessage(const QDBusConnection& connection) {
  auto* raw = static_cast<DBusConnection*>(connection.internalPointer());
  if (raw == nullptr) return;
  dbus_connection_set_max_received_size(raw, kMaxReceivedBytes);
  LogInfo("Bus connection reads up to %ld bytes of pending messages", kMaxReceivedBytes);
}

}  // namespace vocilex

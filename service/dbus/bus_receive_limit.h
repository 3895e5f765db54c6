#pragma once
// How much the service's bus connection takes in before it waits for its messages to be
// handled. The bus library stops reading once the messages it holds pass its limit (63 MiB by
// default) and a single message larger than that stopped the service's connection for good:
// calls went unanswered while their bytes piled up in the socket. Above the largest message
// the bus can carry, any one call is read, handled (oversized arguments are refused) and freed.

class QDBusConnection;

namespace vocilex {

void ReceiveAnyBusMessage(const QDBusConnection& connection);

}  // namespace vocilex

#pragma once
// Admits only callers that run as this process's own Unix user. The session bus normally lets
// no one else connect, but a bus whose policy admits every user would otherwise hand another
// user the user's voice, recordings and plug-in loading (code run as the user). The bus tells
// each caller's user (GetConnectionUnixUser); the answer is kept per unique connection name,
// which the bus never gives out twice.
//
// Thread of the bus object that owns it (calls arrive on its event loop).

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QString>

namespace vocilex {

class OwnUserCallers {
 public:
  // True when the sender of the call runs as this process's effective user. A sender whose user
  // the bus does not tell (it left, or a connection without a bus) is not admitted.
  bool Admits(const QDBusMessage& call, const QDBusConnection& connection);

  // The reply that refuses a call from another user: org.freedesktop.DBus.Error.AccessDenied.
  static QDBusMessage Refusal(const QDBusMessage& call);

 private:
  // Senders seen, admitted or not; emptied when it grows past a bound, so that callers that
  // come and go cannot grow it for ever (a forgotten sender is asked again).
  QHash<QString, bool> admitted_;
};

}  // namespace vocilex

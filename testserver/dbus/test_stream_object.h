#pragma once
// The bus object /TestStream: org.vocilex.ITestStream over CTestStream. Each call's arguments
// are checked against the method's signature; failures become error replies carrying their
// code. Calls from any Unix user but the server's own are refused (AccessDenied); every other
// caller is noted as a client of the server's lifetime when its call arrives.
// Calls that arrive while a plug-in loads (from the event loop of a box it shows) are answered
// after the load, in order; IsOpen at once.
//
// Main thread.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <functional>

#include "service/dbus/own_user_callers.h"

namespace vocilex {

class CTestStream;
class ClientLifetime;

class TestStreamObject : public QDBusVirtualObject {
 public:
  // onKill runs after Kill has been answered: the server stops serving and ends.
  TestStreamObject(CTestStream& stream, ClientLifetime& lifetime, std::function<void()> onKill);
  ~TestStreamObject() override;

  bool Export(const QDBusConnection& connection);
  void Unexport();

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  // Runs a call of a method of the interface and answers it.
  void Run(const QDBusConnection& connection, const QDBusMessage& message);
  static void Answer(const QDBusConnection& connection, const QDBusMessage& call, const QDBusMessage& reply);

  CTestStream& stream_;
  ClientLifetime& lifetime_;
  std::function<void()> onKill_;
  OwnUserCallers callers_;
  QDBusConnection connection_;
  bool exported_ = false;
  bool queueing_ = false;
  QList<QDBusMessage> waiting_;
};

}  // namespace vocilex

#pragma once
// The bus object /TestStream: org.vocilex.ITestStream over CTestStream. Each call's arguments
// are checked against the method's signature; failures become error replies carrying their
// code. Every caller is noted as a client of the server's lifetime.
//
// Main thread.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <functional>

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
  QDBusMessage Dispatch(const QDBusMessage& call);

  CTestStream& stream_;
  ClientLifetime& lifetime_;
  std::function<void()> onKill_;
  QDBusConnection connection_;
  bool exported_ = false;
};

}  // namespace vocilex

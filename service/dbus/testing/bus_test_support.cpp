/*
 * Lets a D-Bus service and its clients share one test process and one thread. It creates the
 * application object on demand, opens separately named session bus connections, and waits or calls
 * while the event loop keeps turning.
 */
#include "service/dbus/testing/bus_test_support.h"

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>

#include <gtest/gtest.h>

#include "service/dbus/bus_names.h"

namespace vocilex::testing {

QCoreApplication& TestApplication() {
  // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these must be
  // static.
  static int argc = 1;
  static char name[] = "vocilex-test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* application = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  return application ? *application : *QCoreApplication::instance();
}

QDBusConnection OpenBusConnection() {
  TestApplication();
  static std::atomic<int> counter{0};
  // connectToBus returns the existing connection for a name already in use; the counter gives each
  // caller its own.
  const QString name = QStringLiteral("vocilex-test-%1").arg(++counter);
  QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
  EXPECT_TRUE(connection.isConnected()) << "no session bus: run the tests under scripts/with-test-servers.sh";
  return connection;
}

void CloseBusConnection(QDBusConnection& connection) {
  // The name is read before the handle is replaced, since the empty handle no longer knows it.
  const QString name = connection.name();
  connection = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(name);
}

QString ProcessBusName(const QString& base) {
  return base + QStringLiteral(".p%1").arg(QCoreApplication::applicationPid());
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    // The condition is tested before the clock, so it is evaluated at least once even with a
    // timeout of 0.
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

QDBusMessage CallControl(const QDBusConnection& client, const QString& destination, const QString& method,
                         const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(destination, QLatin1String(kControlObjectPath),
                                                     QLatin1String(kControlInterface), method);
  call.setArguments(arguments);
  // A plain blocking call would stop this thread's event loop, and a service living on the same
  // thread could not answer before the 5 seconds ran out.
  return client.call(call, QDBus::BlockWithGui, 5000);
}

}  // namespace vocilex::testing

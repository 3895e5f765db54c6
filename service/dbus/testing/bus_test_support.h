#pragma once
// Helpers for tests on the private session bus that scripts/with-test-servers.sh starts.
// Everything runs on the test's main thread; blocking calls keep its event loop turning, so a
// service object and its clients can live in one test process.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <functional>

namespace vocilex::testing {

// The process's application object (created on first use).
QCoreApplication& TestApplication();

// A connection of its own to the session bus, under a unique connection name; the test fails
// when there is no session bus.
QDBusConnection OpenBusConnection();
// Drops the caller's handle and closes the connection; the bus sees it leave once no other
// handle of it is left.
void CloseBusConnection(QDBusConnection& connection);

// A well-known name of this test process alone ("<base>.p<pid>"): test processes run in
// parallel on one bus.
QString ProcessBusName(const QString& base);

// Turns the event loop until the condition holds or the time is up; returns the condition. The
// default is generous for a loaded machine: a condition that holds comes true long before, so
// only a fault waits it out.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// A blocking method call of `method` on the control object at `destination`.
QDBusMessage CallControl(const QDBusConnection& client, const QString& destination, const QString& method,
                         const QVariantList& arguments = {});

}  // namespace vocilex::testing

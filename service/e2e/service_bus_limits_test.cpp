// Oversized calls against the running service. Apart from the other end-to-end tests: moving
// 120 MiB through the session bus takes the better part of a minute on a loaded machine.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <gtest/gtest.h>

#include "service/dbus/bus_names.h"
#include "service/e2e/service_fixture.h"

namespace vocilex::e2e {
namespace {

TEST_F(ServiceTest, AHugeArgumentIsRefusedAndTheServiceAnswersAfterwards) {
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  for (const int mebibytes : {70, 120}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kServerBusName), QLatin1String(kControlObjectPath),
                                       QLatin1String(kControlInterface), QStringLiteral("EffectSelect"));
    call.setArguments({0u, QString(mebibytes << 20, QLatin1Char('a'))});
    // The time goes into carrying the bytes, not into the service.
    const QDBusMessage reply = client_.call(call, QDBus::Block, 240000);
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) << mebibytes << " MiB";
    EXPECT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage) << mebibytes << " MiB";
  }
  // A name just past what a file name can be is refused as well; one that fits is not.
  EXPECT_EQ(Call(QStringLiteral("BackSelect"), {0u, QString(256, QLatin1Char('b'))}).errorName(),
            QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
  EXPECT_EQ(Call(QStringLiteral("BackSelect"), {0u, QString(255, QLatin1Char('b'))}).type(),
            QDBusMessage::ReplyMessage);
}

}  // namespace
}  // namespace vocilex::e2e

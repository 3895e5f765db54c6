#include "service/dbus/bus_name_claim.h"

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include "service/dbus/testing/bus_test_support.h"

namespace vocilex {
namespace {

TEST(BusNameClaimTest, OneOwnerAtATimeAndNoQueueing) {
  const QString name = testing::ProcessBusName(QStringLiteral("org.vocilex.Test.ClaimedName"));
  QDBusConnection first = testing::OpenBusConnection();
  QDBusConnection second = testing::OpenBusConnection();

  EXPECT_EQ(ClaimBusName(first, name), BusNameClaim::kAcquired);
  EXPECT_EQ(ClaimBusName(first, name), BusNameClaim::kAcquired);  // asking again keeps it
  EXPECT_EQ(ClaimBusName(second, name), BusNameClaim::kHeldByOther);

  // The refused request did not queue: once released the name is free, not handed on.
  ReleaseBusName(first, name);
  QDBusConnection observer = testing::OpenBusConnection();
  EXPECT_FALSE(observer.interface()->isServiceRegistered(name).value());
  EXPECT_EQ(ClaimBusName(second, name), BusNameClaim::kAcquired);
  ReleaseBusName(second, name);

  for (QDBusConnection* c : {&first, &second, &observer}) testing::CloseBusConnection(*c);
}

TEST(BusNameClaimTest, RequestsTheBusRefusesAreFailures) {
  QDBusConnection connection = testing::OpenBusConnection();
  // A unique-style name may not be requested; neither can anything without a connection.
  EXPECT_EQ(ClaimBusName(connection, QStringLiteral(":1.999")), BusNameClaim::kFailed);
  EXPECT_EQ(ClaimBusName(QDBusConnection(QStringLiteral("never-connected")), QStringLiteral("org.vocilex.Test.X")),
            BusNameClaim::kFailed);
  testing::CloseBusConnection(connection);
}

}  // namespace
}  // namespace vocilex

// The effect test server on a bus whose policy lets every Unix user in: it loads and runs any
// plug-in it is given, so only its own user's programs may drive it.

#include <signal.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "service/dbus/bus_names.h"
#include "service/dbus/testing/bus_test_support.h"
#include "service/dbus/testing/open_policy_bus.h"
#include "service/e2e/service_fixture.h"
#include "testserver/dbus/test_stream_names.h"
#include "testserver/e2e/test_server_fixture.h"

namespace vocilex::e2e {
namespace {

TEST_F(TestServerTest, OnABusOpenToEveryUserOnlyItsOwnUsersCallsAreServed) {
  testing::OpenPolicyBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  const pid_t server = StartServerProgram({}, home_.Path(), {bus.SessionEnvironment()}, TestServerProgram());
  ASSERT_GT(server, 0);
  QDBusConnection own = bus.Connect();
  ASSERT_TRUE(bus.WaitForOwner(own, kTestServerBusName)) << Log();

  const std::string lurvane = std::string(VOCILEX_STAGE_DIR) + "/Effects/Lurvane.so";
  for (const auto& [method, arguments] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"IsOpen", {}}, {"VeLoad", {"uint16:0", "string:" + lurvane}}, {"Kill", {}}}) {
    const testing::SentCall refused =
        testing::SendAsUser(testing::kOtherUser, bus.Address(), kTestServerBusName, kTestStreamObjectPath,
                            std::string(kTestStreamInterface) + "." + method, arguments);
    EXPECT_NE(refused.exitCode, 0) << method;
    EXPECT_NE(refused.output.find(testing::kAccessDenied), std::string::npos) << method << ": " << refused.output;
  }

  // The user's own calls are served; the refused Kill left the server running.
  QDBusMessage load = QDBusMessage::createMethodCall(QLatin1String(kTestServerBusName),
                                                     QLatin1String(kTestStreamObjectPath),
                                                     QLatin1String(kTestStreamInterface), QStringLiteral("VeLoad"));
  load.setArguments({QVariant::fromValue(static_cast<ushort>(0)), QString::fromStdString(lurvane)});
  const QDBusMessage loaded = own.call(load, QDBus::BlockWithGui, 20000);
  ASSERT_EQ(loaded.type(), QDBusMessage::ReplyMessage) << loaded.errorMessage().toStdString() << Log();
  EXPECT_EQ(loaded.arguments().value(0).toUInt(), 0u);

  testing::CloseBusConnection(own);
  ::kill(server, SIGTERM);
  EXPECT_NE(WaitForExit(server, 20000), kStillRunning);
}

}  // namespace
}  // namespace vocilex::e2e

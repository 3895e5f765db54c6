// The service on a bus whose policy lets every Unix user in: only its own user's programs may
// drive it, and a saved call recording is readable by that user alone.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "service/dbus/bus_names.h"
#include "service/dbus/testing/bus_test_support.h"
#include "service/dbus/testing/open_policy_bus.h"
#include "service/e2e/service_fixture.h"

namespace vocilex::e2e {
namespace {

using testing::kAccessDenied;
using testing::kOtherUser;
using testing::SendAsUser;

TEST_F(ServiceTest, OnABusOpenToEveryUserOnlyItsOwnUsersCallsAreServedAndRecordingsStayPrivate) {
  testing::OpenPolicyBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  // Started as a login session would start it: files the user creates are readable by all.
  const mode_t savedMask = ::umask(022);
  const pid_t service = StartServerProgram({}, home_.Path(), {bus.SessionEnvironment()});
  ::umask(savedMask);
  ASSERT_GT(service, 0);
  QDBusConnection own = bus.Connect();
  ASSERT_TRUE(bus.WaitForOwner(own, kServerBusName)) << Log();

  auto asOther = [&](const std::string& method, const std::vector<std::string>& arguments = {}) {
    return SendAsUser(kOtherUser, bus.Address(), kServerBusName, kControlObjectPath,
                      std::string(kControlInterface) + "." + method, arguments);
  };
  const std::string stolen = home_.File("stolen.wav");
  for (const auto& [method, arguments] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"IsOpen", {}}, {"RecStart", {}}, {"RecSave", {"string:" + stolen}}, {"MonitorSet", {"boolean:true"}}}) {
    const testing::SentCall refused = asOther(method, arguments);
    EXPECT_NE(refused.exitCode, 0) << method;
    EXPECT_NE(refused.output.find(kAccessDenied), std::string::npos) << method << ": " << refused.output;
  }
  EXPECT_FALSE(std::filesystem::exists(stolen));
  // A program that stays connected is refused on every call, not only on its first.
  const testing::SentCall twice = testing::SendRepeatedlyAsUser(
      kOtherUser, bus.Address(), kServerBusName, kControlObjectPath, std::string(kControlInterface) + ".IsOpen", 2);
  EXPECT_EQ(twice.output, std::string(kAccessDenied) + "\n" + kAccessDenied + "\n");

  // The user's own calls work before and after, and the recording is theirs alone.
  ASSERT_EQ(CallFrom(own, QStringLiteral("RecStart")).type(), QDBusMessage::ReplyMessage) << Log();
  ASSERT_EQ(CallFrom(own, QStringLiteral("RecStop")).type(), QDBusMessage::ReplyMessage);
  const std::string recording = home_.File("call.wav");
  ASSERT_EQ(CallFrom(own, QStringLiteral("RecSave"), {QString::fromStdString(recording)}).type(),
            QDBusMessage::ReplyMessage);
  struct stat status {};
  ASSERT_EQ(::stat(recording.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_NE(asOther("IsOpen").output.find(kAccessDenied), std::string::npos);

  testing::CloseBusConnection(own);
  ::kill(service, SIGTERM);
  EXPECT_NE(WaitForExit(service, 20000), kStillRunning);
}

}  // namespace
}  // namespace vocilex::e2e

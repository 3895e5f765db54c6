/*
 * Drives a real server process through the session bus. SetUp writes the configuration, registers
 * the program and sets its environment, all of which must precede the first call, since that call
 * makes the bus start the server. The tests hold no child handle for it, so its process id is
 * asked of the bus and its end is found by polling.
 */
#include "testserver/e2e/test_server_fixture.h"

#include <signal.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <chrono>
#include <fstream>
#include <thread>

#include "service/dbus/bus_names.h"
#include "service/dbus/testing/bus_test_support.h"
#include "service/e2e/service_fixture.h"
#include "testserver/dbus/test_stream_names.h"

namespace vocilex::e2e {

using namespace std::chrono_literals;

std::string TestServerProgram() { return std::string(VOCILEX_STAGE_DIR) + "/VocilexTstSrv"; }

void TestServerTest::SetUp() {
  client_ = testing::OpenBusConnection();
  ASSERT_TRUE(client_.isConnected());
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // program runs.
  std::ofstream(home_.File("config.ini"))
      << "[sys]\nlogLevelTst=4\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n";
  ASSERT_EQ(RunProgram(TestServerProgram(), {"/RegServer"}, home_.Path()), 0);
  SetActivationVariable(QStringLiteral("VOCILEX_HOME"), QString::fromStdString(home_.Path()));
  // An empty value hides any display the bus itself inherited.
  SetActivationVariable(QStringLiteral("DISPLAY"), QString());
}

void TestServerTest::TearDown() {
  // Asked afresh, as a test may have ended or replaced its server; 0 must not reach kill, which
  // would signal the tests' own process group.
  if (const int pid = ServerPid(); pid > 0) {
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(WaitGone(pid, 10000));
  }
  EXPECT_EQ(RunProgram(TestServerProgram(), {"/UnregServer"}, home_.Path()), 0);
  testing::CloseBusConnection(client_);
}

bool SetActivationVariable(const QDBusConnection& bus, const QString& name, const QString& value) {
  QDBusMessage update = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
  // Qt can marshal the map, as a{ss}, only once its type is registered; repeating this is
  // harmless.
  qDBusRegisterMetaType<QMap<QString, QString>>();
  QMap<QString, QString> environment;
  environment.insert(name, value);
  update << QVariant::fromValue(environment);
  return bus.call(update).type() == QDBusMessage::ReplyMessage;
}

void TestServerTest::SetActivationVariable(const QString& name, const QString& value) {
  // Qualified because the member's name hides the free function.
  ASSERT_TRUE(e2e::SetActivationVariable(client_, name, value));
}

QDBusMessage TestServerTest::Call(const QString& method, const QVariantList& arguments) {
  return CallFrom(client_, method, arguments);
}

QDBusMessage TestServerTest::CallFrom(const QDBusConnection& connection, const QString& method,
                                      const QVariantList& arguments) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QLatin1String(kTestServerBusName), QLatin1String(kTestStreamObjectPath),
                                     QLatin1String(kTestStreamInterface), method);
  call.setArguments(arguments);
  // Events are still processed while waiting; a timeout comes back as an error message.
  return connection.call(call, QDBus::BlockWithGui, 20000);
}

int TestServerTest::ServerPid() {
  const QDBusReply<uint> pid = client_.interface()->servicePid(QLatin1String(kTestServerBusName));
  return pid.isValid() ? static_cast<int>(pid.value()) : 0;
}

bool TestServerTest::WaitGone(int pid, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (!ProcessAlive(pid)) return true;
    std::this_thread::sleep_for(20ms);
  }
  // One last look after the final sleep: with 50 ms the loop checks at 0, 20 and 40, this at 60.
  return !ProcessAlive(pid);
}

std::string TestServerTest::Log() { return testing::ReadWholeFile(home_.File("vcx_tstsrv.log")); }

std::vector<double> Doubles(const QDBusMessage& reply) {
  // A reply without arguments yields an empty list.
  const QList<double> values = qdbus_cast<QList<double>>(reply.arguments().value(0));
  return std::vector<double>(values.begin(), values.end());
}

uint32_t ErrorCode(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ErrorMessage) return 0;
  // Ten characters are "0x" and eight hex digits; text that is no number also gives 0.
  return reply.errorMessage().left(10).toUInt(nullptr, 16);
}

}  // namespace vocilex::e2e

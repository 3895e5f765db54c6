#pragma once
// End-to-end tests of VocilexTstSrv as the GUI meets it: registered with the private session
// bus, started by activation on the first call, playing through the private sound server.
// Every test has a program folder of its own ($VOCILEX_HOME, passed to activated programs
// through the bus's activation environment) and ends the server it started.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/base/testing/temp_folder.h"

namespace vocilex::e2e {

std::string TestServerProgram();

// Adds a variable to the bus's activation environment: programs the bus starts from now on
// see it. False when the bus refused.
bool SetActivationVariable(const QDBusConnection& bus, const QString& name, const QString& value);

class TestServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a variable to the bus's activation environment (DISPLAY for the editor tests).
  void SetActivationVariable(const QString& name, const QString& value);
  // A call to /TestStream (which activates the server when it does not run).
  QDBusMessage Call(const QString& method, const QVariantList& arguments = {});
  QDBusMessage CallFrom(const QDBusConnection& connection, const QString& method, const QVariantList& arguments = {});
  // Process id of the server owning org.vocilex.TestServer; 0 when none.
  int ServerPid();
  // Waits until the process has ended; false when it still runs after timeoutMs.
  static bool WaitGone(int pid, int timeoutMs);
  std::string Log();

  testing::TempFolder home_;
  QDBusConnection client_{QString()};
};

// The values of an "ad" reply.
std::vector<double> Doubles(const QDBusMessage& reply);
// The error code at the start of an error reply's message ("0x80070057: ..."); 0 otherwise.
uint32_t ErrorCode(const QDBusMessage& reply);

}  // namespace vocilex::e2e

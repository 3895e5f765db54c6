/*
 * Gives a test of the options dialogs its own program folder and a service on the session bus that
 * logs what it is asked. The service's slots run on a separate thread and append to a list under a
 * mutex, from which the test thread takes copies and counts. Creating and destroying the service
 * turns the Qt event loop until the GUI's client has noticed the change or the time is up, so a
 * test can rely on the connection state afterwards.
 */
#include "gui/options/sheet/testing/options_test_support.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <cstdlib>

#include "audio/base/paths.h"
#include "audio/config/settings_store.h"
#include "gui/shell/vocilex_server_client.h"
#include "service/dbus/bus_names.h"

namespace vocilex::testing {

namespace {
// Names a connection apart from the default session bus one; the destructor finds it again by this
// name.
constexpr char kServiceConnection[] = "options-test-service";
}

RecordingService::RecordingService() {
  thread_.setObjectName("recording-service");
  thread_.start();
  // Comes before the registration, so that calls are handled on this thread and can be answered
  // even while the test thread waits for a reply.
  moveToThread(&thread_);
  QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kServiceConnection);
  EXPECT_TRUE(connection.registerObject(kControlObjectPath, this, QDBusConnection::ExportAllSlots));
  EXPECT_TRUE(connection.registerService(QLatin1String(kServerBusName)));
  // The GUI's client sees the name once the bus has it.
  TurnEventsUntil([] { return GetServer().IsConnected(); });
}

RecordingService::~RecordingService() {
  {
    // The block drops this handle before disconnectFromBus, as a connection closes only when no
    // QDBusConnection refers to it any more.
    QDBusConnection connection(kServiceConnection);
    connection.unregisterService(QLatin1String(kServerBusName));
    connection.unregisterObject(kControlObjectPath);
  }
  QDBusConnection::disconnectFromBus(kServiceConnection);
  // quit() merely asks the thread's loop to end. The wait is needed because destroying a QThread
  // that still runs aborts the program.
  thread_.quit();
  thread_.wait();
  TurnEventsUntil([] { return !GetServer().IsConnected(); });
}

std::vector<std::string> RecordingService::Calls() {
  std::lock_guard lock(mutex_);
  return calls_;
}

int RecordingService::CountOf(const std::string& call) {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const std::string& each : calls_) count += each == call ? 1 : 0;
  return count;
}

void RecordingService::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void RecordingService::Record(const std::string& call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(call);
}

bool RecordingService::IsOpen() {
  Record("IsOpen");
  return true;
}
void RecordingService::SrvUpdate() { Record("SrvUpdate"); }
void RecordingService::MonitorSet(bool on) { Record(on ? "MonitorSet(true)" : "MonitorSet(false)"); }
void RecordingService::CliStart() { Record("CliStart"); }
void RecordingService::CliClose() { Record("CliClose"); }

OptionsTest::OptionsTest() {
  setenv("VOCILEX_HOME", home_.Path().c_str(), 1);
  InitDataFolders(home_.Path());
  InstallGuiSeam(&seam_);
}

OptionsTest::~OptionsTest() {
  // The installed seam is a member of this fixture, so it is taken out before that member is
  // destroyed.
  InstallGuiSeam(nullptr);
  unsetenv("VOCILEX_HOME");
}

void OptionsTest::WriteConfig(const std::string& content) {
  // The program folder as the user left it before the program started: nothing is known of
  // earlier versions of the files.
  SettingsStore::Instance().Forget();
  WriteWholeFile(home_.File("config.ini"), content);
}

std::string OptionsTest::ConfigText() const { return ReadWholeFile(home_.File("config.ini")); }

bool TurnEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

void TurnEvents(int ms) {
  TurnEventsUntil([] { return false; }, ms);
}

}  // namespace vocilex::testing

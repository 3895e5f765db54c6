#include "gui/options/sheet/testing/options_test_support.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <cstdlib>

#include "audio/base/paths.h"
#include "gui/shell/vocilex_server_client.h"
#include "service/dbus/bus_names.h"

namespace vocilex::testing {

namespace {
constexpr char kServiceConnection[] = "options-test-service";
}

int AnsweringSeam::ShowMessageBox(WindowHandle, const std::string&, const std::string& text, unsigned) {
  texts.push_back(text);
  return answer;
}

bool AnsweringSeam::OpenUrl(const QUrl& url) {
  urls.push_back(url.toString().toStdString());
  return true;
}

std::string AnsweringSeam::GetOpenFileName(WindowHandle, const std::string&, const std::string&, const std::string&) {
  if (fileAnswers.empty()) return {};
  std::string answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

std::vector<std::string> AnsweringSeam::GetOpenFileNames(WindowHandle owner, const std::string& caption,
                                                         const std::string& start, const std::string& filter) {
  std::string one = GetOpenFileName(owner, caption, start, filter);
  if (one.empty()) return {};
  return {one};
}

std::string AnsweringSeam::GetSaveFileName(WindowHandle owner, const std::string& caption, const std::string& start,
                                           const std::string& filter) {
  return GetOpenFileName(owner, caption, start, filter);
}

std::string AnsweringSeam::GetExistingDirectory(WindowHandle owner, const std::string& caption,
                                                const std::string& start) {
  return GetOpenFileName(owner, caption, start, {});
}

int AnsweringSeam::RunPopupMenu(QMenu&, const QPoint&) {
  if (menuAnswers.empty()) return 0;
  const int choice = menuAnswers.front();
  menuAnswers.pop_front();
  return choice;
}

bool AnsweringSeam::Shown(const std::string& part) const {
  for (const std::string& text : texts) {
    if (text.find(part) != std::string::npos) return true;
  }
  return false;
}

RecordingService::RecordingService() {
  thread_.setObjectName("recording-service");
  thread_.start();
  moveToThread(&thread_);
  QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kServiceConnection);
  EXPECT_TRUE(connection.registerObject(kControlObjectPath, this, QDBusConnection::ExportAllSlots));
  EXPECT_TRUE(connection.registerService(QLatin1String(kServerBusName)));
  // The GUI's client sees the name once the bus has it.
  TurnEventsUntil([] { return GetServer().IsConnected(); });
}

RecordingService::~RecordingService() {
  {
    QDBusConnection connection(kServiceConnection);
    connection.unregisterService(QLatin1String(kServerBusName));
    connection.unregisterObject(kControlObjectPath);
  }
  QDBusConnection::disconnectFromBus(kServiceConnection);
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
  InstallGuiSeam(nullptr);
  unsetenv("VOCILEX_HOME");
}

void OptionsTest::WriteConfig(const std::string& content) { WriteWholeFile(home_.File("config.ini"), content); }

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

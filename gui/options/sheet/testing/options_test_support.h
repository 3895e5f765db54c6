#pragma once
// Test support for the options dialogs on Qt's offscreen platform and the private session
// bus: a program folder of the test's own with the answering seam (gui/testing/answering_seam.h)
// installed, and a stand-in voice service on the bus that records the calls it takes.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QThread>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "audio/base/testing/temp_folder.h"
#include "gui/testing/answering_seam.h"

namespace vocilex::testing {

// A stand-in for the voice service: owns org.vocilex.Server on a connection and a thread of its
// own and records the names of the calls it receives (every call succeeds).
class RecordingService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.vocilex.IVocilexControl")

 public:
  RecordingService();
  ~RecordingService() override;

  std::vector<std::string> Calls();
  int CountOf(const std::string& call);
  void ClearCalls();

 public slots:
  bool IsOpen();
  void SrvUpdate();
  void MonitorSet(bool on);
  void CliStart();
  void CliClose();

 private:
  void Record(const std::string& call);

  QThread thread_;
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// A program folder (VOCILEX_HOME and the data folders) with the seam installed, for one test.
class OptionsTest : public ::testing::Test {
 protected:
  OptionsTest();
  ~OptionsTest() override;

  // Writes config.ini of the program folder, as it is before the program starts.
  void WriteConfig(const std::string& content);
  std::string ConfigText() const;

  TempFolder home_;
  AnsweringSeam seam_;
};

// Turns the event loop until the condition holds or the time is up.
bool TurnEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Turns the event loop for a while.
void TurnEvents(int ms);

}  // namespace vocilex::testing

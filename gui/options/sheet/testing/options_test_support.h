#pragma once
// Test support for the options dialogs on Qt's offscreen platform and the private session
// bus: a program folder of the test's own, a seam that answers message boxes and file dialogs,
// and a stand-in voice service on the bus that records the calls it takes.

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
#include "gui/common/gui_seam.h"

namespace vocilex::testing {

// Records every box (answering `answer`) and answers file dialogs from queues.
class AnsweringSeam : public GuiSeam {
 public:
  int ShowMessageBox(WindowHandle owner, const std::string& caption, const std::string& text, unsigned flags) override;
  bool OpenUrl(const QUrl& url) override;
  std::string GetOpenFileName(WindowHandle owner, const std::string& caption, const std::string& start,
                              const std::string& filter) override;
  std::vector<std::string> GetOpenFileNames(WindowHandle owner, const std::string& caption, const std::string& start,
                                            const std::string& filter) override;
  std::string GetSaveFileName(WindowHandle owner, const std::string& caption, const std::string& start,
                              const std::string& filter) override;
  std::string GetExistingDirectory(WindowHandle owner, const std::string& caption, const std::string& start) override;
  int RunPopupMenu(QMenu& menu, const QPoint& at) override;

  // True when a box showed a text containing `part`.
  bool Shown(const std::string& part) const;

  std::vector<std::string> texts;
  std::vector<std::string> urls;
  int answer = 1;                       // what every box answers (mb::kIdOk)
  std::deque<std::string> fileAnswers;  // next open/save answers; empty = cancelled
  std::deque<int> menuAnswers;          // next popup choices; empty = dismissed
};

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

  // Writes config.ini of the program folder.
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

#pragma once
// What the wizard's tests share: a seam that records message boxes instead of showing them,
// and waiting for the queued work of the sound server's thread.

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gui/common/gui_seam.h"

namespace vocilex::testing {

class RecordingSeam : public GuiSeam {
 public:
  int ShowMessageBox(WindowHandle, const std::string&, const std::string& text, unsigned) override {
    texts.push_back(text);
    return 1;
  }
  bool OpenUrl(const QUrl&) override { return true; }
  bool Shown(const std::string& part) const {
    for (const std::string& text : texts) {
      if (text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> texts;
};

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace vocilex::testing

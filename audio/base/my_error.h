#pragma once
// An error message carried from deep inside an operation to the place that shows it. The GUI
// shows it in a message box; programs without windows log it (the default). The presenter is a
// process-wide seam that the GUI replaces at start.

#include <functional>
#include <string>

#include "audio/base/error_box_owner.h"
#include "audio/base/log.h"

namespace vocilex {

// Message-box flags and results, with their classic numeric values.
namespace mb {
constexpr unsigned kOk = 0x0;
constexpr unsigned kYesNo = 0x4;
constexpr unsigned kIconError = 0x10;
constexpr unsigned kIconQuestion = 0x20;
constexpr unsigned kIconWarning = 0x30;
constexpr unsigned kIconInformation = 0x40;
constexpr unsigned kSetForeground = 0x10000;
constexpr unsigned kTopmost = 0x40000;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
}  // namespace mb

// Shows a message box: owner window (kNoOwnerWindow for none), caption, text, flags; returns
// the button pressed.
using MessageBoxPresenter =
    std::function<int(WindowHandle owner, const std::string& caption, const std::string& text, unsigned flags)>;

// Replaces the presenter; an empty function restores the default, which shows nothing and
// answers kIdOk (the text is logged by MyError in any case). Main thread, at start.
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
int PresentMessageBox(WindowHandle owner, const std::string& caption, const std::string& text, unsigned flags);

class MyError {
 public:
  static constexpr size_t kMaxTextBytes = 1999;

  MyError(const char* fmt, ...) VOCILEX_PRINTF(2, 3);

  const std::string& Text() const { return text_; }

  // With a text: logs it as an error line and shows it with the owner; an empty caption shows
  // "Error", no caption (nullptr) leaves the presenter's default; kSetForeground is added.
  void MessageBox(WindowHandle owner, const char* caption, unsigned flags) const;
  // MessageBox with the error-box caption ("Error" when that is empty).
  void ShowOn(WindowHandle owner, unsigned flags) const;
  // ShowOn with the error-box owner.
  void Show(unsigned flags) const;

 private:
  std::string text_;
};

}  // namespace vocilex

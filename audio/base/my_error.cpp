/*
 * Formats an error text once, at construction, and later carries it to a presenter function held
 * in one process-wide slot. Show supplies the owner, ShowOn the caption, and both end in
 * MessageBox, which logs the text before PresentMessageBox hands it on.
 */
#include "audio/base/my_error.h"

#include <cstdarg>
#include <mutex>

#include "audio/base/text_format.h"

namespace vocilex {
namespace {

std::mutex g_presenterMutex;
MessageBoxPresenter g_presenter;  // guarded by g_presenterMutex

}  // namespace

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  std::lock_guard<std::mutex> lock(g_presenterMutex);
  g_presenter = std::move(presenter);
}

int PresentMessageBox(WindowHandle owner, const std::string& caption, const std::string& text, unsigned flags) {
  MessageBoxPresenter presenter;
  {
    // The presenter is copied under the lock and called after its release, so a box that stays
    // open, or a presenter that replaces itself, does not hold up other users of the mutex.
    std::lock_guard<std::mutex> lock(g_presenterMutex);
    presenter = g_presenter;
  }
  if (!presenter) return mb::kIdOk;
  return presenter(owner, caption, text, flags);
}

MyError::MyError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  text_ = FormatStringV(kMaxTextBytes, fmt, args);
  va_end(args);
}

void MyError::MessageBox(WindowHandle owner, const char* caption, unsigned flags) const {
  if (text_.empty()) return;
  LogError("%s", text_.c_str());
  std::string shownCaption = caption == nullptr ? std::string() : *caption == '\0' ? std::string("Error") : caption;
  PresentMessageBox(owner, shownCaption, text_, flags | mb::kSetForeground);
}

void MyError::ShowOn(WindowHandle owner, unsigned flags) const {
  std::string caption = GetErrorBoxCaption();
  MessageBox(owner, caption.empty() ? "Error" : caption.c_str(), flags);
}

void MyError::Show(unsigned flags) const { ShowOn(GetErrorBoxOwner(), flags); }

}  // namespace vocilex

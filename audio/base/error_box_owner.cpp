/*
 * Keeps one process-wide record of the owner window and the caption behind a mutex, which the
 * setter and both getters lock for their whole body. Reading the owner and then the caption takes
 * the lock twice, so a setter may run in between.
 */
#include "audio/base/error_box_owner.h"

#include <mutex>

#include "audio/base/text_format.h"

namespace vocilex {
namespace {

struct ErrorBoxOwner {
  std::mutex mutex;
  WindowHandle owner = kNoOwnerWindow;
  std::string caption;
};

ErrorBoxOwner& Owner() {
  static ErrorBoxOwner owner;
  return owner;
}

}  // namespace

WindowHandle SetErrorBoxOwner(WindowHandle owner, const char* caption) {
  ErrorBoxOwner& state = Owner();
  std::lock_guard<std::mutex> lock(state.mutex);
  // A null caption keeps the stored one, so the owner can change alone.
  if (caption != nullptr) {
    state.caption = caption;
    Utf8CutCharacters(state.caption, 127);
  }
  WindowHandle previous = state.owner;
  state.owner = owner;
  return previous;
}

WindowHandle GetErrorBoxOwner() {
  ErrorBoxOwner& state = Owner();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.owner;
}

std::string GetErrorBoxCaption() {
  ErrorBoxOwner& state = Owner();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.caption;
}

}  // namespace vocilex

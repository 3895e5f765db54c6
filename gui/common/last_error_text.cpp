/*
 * Keeps one text behind one mutex, both function-local statics built on first use; the getter
 * returns a copy, made under the lock.
 */
#include "gui/common/last_error_text.h"

#include <mutex>

namespace vocilex {
namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
std::string& Text() {
  static std::string text;
  return text;
}

}  // namespace

void SetLastErrorText(const std::string& text) {
  std::lock_guard<std::mutex> guard(Lock());
  Text() = text;
}

std::string GetLastErrorText() {
  std::lock_guard<std::mutex> guard(Lock());
  return Text();
}

}  // namespace vocilex

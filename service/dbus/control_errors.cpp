#include "service/dbus/control_errors.h"

#include <cstdio>

namespace vocilex {

const char* ControlErrorName(uint32_t code) {
  switch (code) {
    case kControlInvalidArg: return "org.vocilex.Error.InvalidArg";
    case kControlOutOfMemory: return "org.vocilex.Error.OutOfMemory";
    case kControlUnexpected: return "org.vocilex.Error.Unexpected";
    default: return "org.vocilex.Error.Failed";
  }
}

QDBusMessage ControlErrorReply(const QDBusMessage& call, uint32_t code, const std::string& text) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "0x%08X: ", code);
  return call.createErrorReply(QString::fromLatin1(ControlErrorName(code)),
                               QString::fromLatin1(prefix) + QString::fromStdString(text));
}

}  // namespace vocilex

/*
 * Turns what an operation throws into a D-Bus error reply with a symbolic name and a message that
 * starts with the numeric code. GuardedCallReply is the outer layer: it runs the operation, logs a
 * failure and has the reply built by the other two functions, so the operation's exceptions do not
 * reach the caller.
 */
#include "service/dbus/control_errors.h"

#include <cstdio>
#include <exception>
#include <new>

#include "audio/base/log.h"

namespace vocilex {

const char* ControlErrorName(uint32_t code) {
  switch (code) {
    case kControlInvalidArg: return "org.vocilex.Error.InvalidArg";
    case kControlOutOfMemory: return "org.vocilex.Error.OutOfMemory";
    case kControlUnexpected: return "org.vocilex.Error.Unexpected";
    // kControlFailed ends up here, as does a code without a name of its own.
    default: return "org.vocilex.Error.Failed";
  }
}

QDBusMessage ControlErrorReply(const QDBusMessage& call, uint32_t code, const std::string& text) {
  // Ten characters of number, a colon, a space and the terminator make 13, so 16 is enough;
  // kControlInvalidArg gives "0x80070057: ".
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "0x%08X: ", code);
  return call.createErrorReply(QString::fromLatin1(ControlErrorName(code)),
                               QString::fromLatin1(prefix) + QString::fromStdString(text));
}

QDBusMessage GuardedCallReply(const QDBusMessage& call, const char* objectName,
                              const std::function<QDBusMessage()>& run) {
  const std::string name = call.member().toStdString();
  try {
    return run();
  } catch (const ControlFailure& failure) {
    LogWarning("%s::%s refused: %s", objectName, name.c_str(), failure.text.c_str());
    return ControlErrorReply(call, failure.code, failure.text);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise answer with
    // kControlUnexpected.
    LogError("%s::%s: out of memory", objectName, name.c_str());
    return ControlErrorReply(call, kControlOutOfMemory, "out of memory");
  } catch (const std::exception& e) {
    LogError("%s::%s failed: %s", objectName, name.c_str(), e.what());
    return ControlErrorReply(call, kControlUnexpected, e.what());
  } catch (...) {
    LogError("%s::%s failed", objectName, name.c_str());
    return ControlErrorReply(call, kControlUnexpected, "internal fault");
  }
}

}  // namespace vocilex

#pragma once
// The failures of the control interface as D-Bus error replies. Each failure code keeps its
// numeric value (callers compare it) at the start of the message: "0x80070057: ...".

#include <QDBusMessage>
#include <cstdint>
#include <functional>
#include <string>

namespace vocilex {

inline constexpr uint32_t kControlFailed = 0xFFFFFFFFu;       // RecSave could not write
inline constexpr uint32_t kControlInvalidArg = 0x80070057u;   // a slot or name out of range
inline constexpr uint32_t kControlOutOfMemory = 0x8007000Eu;  // a result could not be built
inline constexpr uint32_t kControlUnexpected = 0x8000FFFFu;   // the server met an internal fault

// Thrown by an operation that fails its call; the control object answers with an error reply.
struct ControlFailure {
  uint32_t code;
  std::string text;
};

// The error name for a failure code: org.vocilex.Error.Failed, .InvalidArg, .OutOfMemory,
// .Unexpected.
const char* ControlErrorName(uint32_t code);

// The error reply to `call` for a failure code with a short explanation.
QDBusMessage ControlErrorReply(const QDBusMessage& call, uint32_t code, const std::string& text);

// Runs one call's operation and answers what it returns; a ControlFailure, an exhausted memory
// or any other exception becomes the matching error reply and a log line under
// "<objectName>::<member>".
QDBusMessage GuardedCallReply(const QDBusMessage& call, const char* objectName,
                              const std::function<QDBusMessage()>& run);

}  // namespace vocilex

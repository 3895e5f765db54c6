#pragma once
// CVocilexControl: the voice service's control object, org.vocilex.IVocilexControl on
// /VocilexControl. It keeps no state of its own: every call is forwarded to the voice server's
// operation of the same name (the server checks slot numbers and volumes; a refusal becomes an
// InvalidArg error reply). Only sound names that would leave their folder are refused here. An
// unknown method of the interface answers org.freedesktop.DBus.Error.UnknownMethod. Calls from
// any Unix user but the service's own are refused with org.freedesktop.DBus.Error.AccessDenied.
//
// Service thread (but for the signals): calls arrive on the event loop of the thread the object
// lives in. Calls that read sound files are answered from the object's call queue instead, so
// that a large file does not hold up the other calls.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <atomic>
#include <string>
#include <vector>

#include "service/dbus/call_queue.h"
#include "service/dbus/control_operations.h"
#include "service/dbus/own_user_callers.h"

namespace vocilex {

// One method of the dispatch table: its name and the signature of its in arguments.
struct ControlMethod {
  std::string name;
  std::string signature;
};
std::vector<ControlMethod> ControlMethods();

class CVocilexControl : public QDBusVirtualObject {
 public:
  explicit CVocilexControl(ControlOperations& server);
  ~CVocilexControl() override;

  // Registers the object on /VocilexControl of the connection; false when that path is taken.
  bool Export(const QDBusConnection& connection);
  // Removes the registration; calls that arrive afterwards get the bus's unknown-object error.
  void Unexport();
  // Answers the queued calls that read sound files and ends their thread; calls of that kind
  // that come later run at once. Before the operations behind the object go away.
  void FinishQueuedCalls();

  // The notifications of the interface. Any thread: QtDBus hands the message to its own
  // bus thread; nothing is sent while the object is not exported.
  void EmitEmoticsChanged();
  void EmitOsciReady();
  void EmitStopping();

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  // The reply to one call of the interface (an error reply for a refused or failed call).
  QDBusMessage Dispatch(const QDBusMessage& call);
  void EmitSignal(const char* name);

  ControlOperations& server_;
  OwnUserCallers callers_;
  QDBusConnection connection_;
  std::atomic<bool> exported_{false};
  CallQueue fileCalls_;  // last: its thread uses the members above until it ends
};

}  // namespace vocilex

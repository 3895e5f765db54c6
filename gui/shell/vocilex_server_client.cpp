/*
 * Carries the GUI's requests over D-Bus to two servers: the voice service, addressed by its
 * well-known name, and the effect test server, addressed by the unique name kept in testObject_.
 * Blocking calls to either server's object end in CallObject, which logs the outcome and hands
 * errors back as replies. Service requests do nothing unless IsConnected holds, so Open comes
 * first when the service is not running; test calls need the object that TestReloadObject makes.
 * Several setters also store their value in config_ and save it. The voice service is started
 * without waiting, the test server with a blocking call.
 */
#include "gui/shell/vocilex_server_client.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "audio/base/error_texts.h"
#include "audio/base/file_helpers.h"
#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "gui/common/activation_environment.h"
#include "gui/common/message_boxes.h"
#include "gui/options/data_files/data_files.h"
#include "gui/skin/main_window_skin.h"
#include "service/dbus/bus_names.h"
#include "testserver/dbus/test_stream_names.h"

namespace vocilex {
namespace {

constexpr unsigned kInstallErrorId = 167;
constexpr unsigned kServiceNotFoundId = 168;
constexpr unsigned kUninstallErrorId = 174;
constexpr unsigned kComErrorId = 161;
constexpr unsigned kApplicationTitleId = 801;
constexpr unsigned kTestStreamErrorId = 205;
// Used as the code when a failure brings none of its own.
constexpr uint32_t kFailed = 0x80004005;
constexpr char kServiceProgram[] = "VocilexServer";
// The longest wait libdbus knows: the bus's own activation time-out ends a start first.
constexpr int kWaitAsLongAsTheBus = 0x7fffffff;

// A failed call's code and text. The servers put the code first in their error replies
// ("0x80070057: slot 7 is outside 0..2"); the bus's own errors (no such service, no reply)
// carry no code and count as a plain failure.
struct CallFailure {
  uint32_t code;
  std::string text;
};

CallFailure FailureOf(const QDBusMessage& reply) {
  const std::string message = reply.errorMessage().toStdString();
  unsigned code = 0;
  int textStart = 0;
  // sscanf returns 1 as soon as the number is read, even if no colon follows; textStart then stays
  // 0 because %n was not reached. For "0x80070057: slot 7 is outside 0..2" code becomes 0x80070057
  // and textStart 12, so the text begins at "slot".
  if (std::sscanf(message.c_str(), "0x%x: %n", &code, &textStart) == 1 && textStart > 0) {
    return {code, message.substr(static_cast<size_t>(textStart))};
  }
  return {kFailed, message};
}

// Message 161: what failed, the code and the code's text.
void ShowCallError(WindowHandle owner, const char* what, uint32_t code, const std::string& reason) {
  // The table text is the format string: it must take a string, an unsigned number and a string,
  // in this order.
  VcxMessageBox(owner, mb::kIconError, TableText(kComErrorId).c_str(), what, code, reason.c_str());
}

// Runs the service program with one switch and waits for it; its exit code, or -1 after a box.
int RunServiceProgram(const char* argument, const char* timeoutText) {
  QProcess process;
  process.setProgram(QString::fromStdString(GetExeFolder() + kServiceProgram));
  process.setArguments({QString::fromLatin1(argument)});
  process.start();
  // Starting and finishing each get the full time limit, and the calling thread is blocked
  // throughout, so the longest wait is about twice kInstallTimeoutMs plus the second after a kill.
  if (!process.waitForStarted(CVocilexServer::kInstallTimeoutMs)) {
    ShowCallError(kNoOwnerWindow, "Could not run service process", 2, process.errorString().toStdString());
    return -1;
  }
  if (!process.waitForFinished(CVocilexServer::kInstallTimeoutMs)) {
    process.kill();
    // kill() does not wait, so the process gets up to a second to end before the QProcess object
    // is destroyed.
    process.waitForFinished(1000);
    VcxMessageBox(kNoOwnerWindow, mb::kIconError, "%s", timeoutText);
    return -1;
  }
  // A crashed program has no usable exit code and counts as 1. It must not be -1, which tells the
  // callers that a box has been shown already.
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
}

// A call to the test object that never starts a server: the object is gone with its server.
QDBusMessage TestObjectCall(const QString& testObject, const char* method, const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(testObject, kTestStreamObjectPath, kTestStreamInterface,
                                                        QString::fromLatin1(method));
  message.setArguments(arguments);
  message.setAutoStartService(false);
  return message;
}

// The error code a VeLoad reply carries; VST_ERR_LOAD for no answer.
uint32_t VeLoadResult(const QDBusMessage& reply) {
  // An error reply and a reply with the wrong number of arguments both count as no answer.
  const bool answered = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1;
  return answered ? reply.arguments().first().toUInt() : static_cast<uint32_t>(VST_ERR_LOAD);
}

}  // namespace

CVocilexServer::CVocilexServer(QDBusConnection connection) : connection_(std::move(connection)) {}

// The wrapper changes only the name in the log: SrvIsWorking calls the method IsOpen but is logged
// as CVocilexServer::SrvIsWorking.
QDBusMessage CVocilexServer::Call(const char* method, const QVariantList& arguments, const char* wrapper) {
  const std::string scope = std::string("CVocilexServer::") + (wrapper != nullptr ? wrapper : method);
  return CallObject(kServerBusName, kControlObjectPath, kControlInterface, method, arguments, kCallTimeoutMs,
                    scope.c_str());
}

// Blocks for at most timeoutMs and does not throw or show a box on failure. The caller has to look
// at the reply's type before using its arguments.
QDBusMessage CVocilexServer::CallObject(const QString& destination, const char* path, const char* interface,
                                        const char* method, const QVariantList& arguments, int timeoutMs,
                                        const char* logScope) {
  QDBusMessage message = QDBusMessage::createMethodCall(destination, QString::fromLatin1(path),
                                                        QString::fromLatin1(interface), QString::fromLatin1(method));
  message.setArguments(arguments);
  // Never start a server as a side effect: Open and TestReloadObject decide that.
  message.setAutoStartService(false);
  LogEnter(logScope);
  // QDBus::Block does not run the event loop while waiting, so no slot or timer can re-enter this
  // object, but the window stands still for as long as the call takes.
  QDBusMessage reply = connection_.call(message, QDBus::Block, timeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    const CallFailure failure = FailureOf(reply);
    LogPoint(logScope, "0x%x %s", failure.code, failure.text.c_str());
  } else {
    LogPoint(logScope, "0x0");
  }
  return reply;
}

// True means that a reply came which is not an error; its arguments are not looked at. Without a
// connection nothing is sent and the answer is false.
bool CVocilexServer::CallOk(const char* method, const QVariantList& arguments, const char* wrapper) {
  if (!IsConnected()) return false;
  return Call(method, arguments, wrapper).type() == QDBusMessage::ReplyMessage;
}

bool CVocilexServer::ServiceRuns() const {
  // The order matters: the interface may only be used once it is known to be non-null. If the bus
  // does not answer the question, value() is false.
  return connection_.isConnected() && connection_.interface() != nullptr &&
         connection_.interface()->isServiceRegistered(kServerBusName).value();
}

// held_ spares the question to the bus. It is also true while a start is pending and stays true
// when the service dies later, so a true answer does not promise that the next call succeeds.
bool CVocilexServer::IsConnected() const { return held_ || ServiceRuns(); }

// Being connected is not enough here: the service has to answer a call, which shows up a held_
// that has outlived its service.
bool CVocilexServer::SrvIsWorking() { return IsConnected() && CallOk("IsOpen", {}, "SrvIsWorking"); }

// True means that the service answers or that its start is under way, not that it is ready. A
// failure reaches the callback either before Open returns false or later from the event loop;
// without a callback a box is shown.
bool CVocilexServer::Open(WindowHandle owner, std::function<void(const std::string& reason)> failed) {
  LogEnter("CVocilexServer::Open");
  if (SrvIsWorking()) {
    held_ = true;
    LogLeave("CVocilexServer::Open", "the service answers");
    return true;
  }
  ReloadConfig();
  // A second call during a pending start sends no second request, and the outcome is told through
  // the first call's callback.
  if (startPending_) {
    LogLeave("CVocilexServer::Open", "a start is on its way");
    return true;
  }
  held_ = false;
  // The bus answers once the service owns its name, which takes as long as the service needs to
  // load (seconds on a busy machine, or while a stopping service still holds its lock). The
  // window goes on meanwhile and hears of the service from its service watcher.
  ShareActivationEnvironment(connection_);
  QDBusMessage start = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "StartServiceByName");
  start.setArguments({QString::fromLatin1(kServerBusName), 0u});
  // Takes over the callback, because the answer can arrive long after Open has returned.
  auto report = [owner, failed = std::move(failed)](const std::string& reason) {
    LogError("The voice service could not be started: %s", reason.c_str());
    if (failed) {
      failed(reason);
    } else {
      ShowCallError(owner, "Object: VocilexControl", kFailed, reason);
    }
  };
  const QDBusPendingCall call = connection_.asyncCall(start, kWaitAsLongAsTheBus);
  // A call that could not be sent comes back already finished with an error, so this failure can
  // be told at once.
  if (call.isFinished() && call.isError()) {
    report(call.error().message().toStdString());
    LogLeave("CVocilexServer::Open", "not started");
    return false;
  }
  // Set before the answer is known, so IsConnected holds during the start. The handler below takes
  // it back if the start fails.
  held_ = true;
  startPending_ = true;
  // Parent of the watchers. Its end deletes them, and with them the handlers that hold this
  // pointer.
  if (!replies_) replies_ = std::make_unique<QObject>();
  auto* watcher = new QDBusPendingCallWatcher(call, replies_.get());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [this, watcher, report = std::move(report)] {
    watcher->deleteLater();
    // Cleared on success and failure alike; otherwise no later Open could request a start again.
    startPending_ = false;
    const QDBusMessage reply = watcher->reply();
    if (reply.type() != QDBusMessage::ErrorMessage) {
      LogPoint("CVocilexServer::Open", "the service runs");
      return;
    }
    // From here on IsConnected depends on what the bus says, and the next Open can try anew.
    held_ = false;
    report(reply.errorMessage().toStdString());
  });
  LogLeave("CVocilexServer::Open");
  return true;
}

// Open only requests the start, so the second check may still be false while the service is
// loading. The answer describes this moment, not the outcome of the start.
bool CVocilexServer::SrvEnsureWorking(WindowHandle owner) {
  if (SrvIsWorking()) return true;
  Open(owner);
  return SrvIsWorking();
}

bool CVocilexServer::IsServiceInstalled() {
  // Installed = the bus knows how to start the service.
  if (!connection_.isConnected() || connection_.interface() == nullptr) return false;
  // The list holds the names the bus can start, whether or not they are running, so a stopped
  // service still counts as installed.
  const QDBusReply<QStringList> names = connection_.interface()->activatableServiceNames();
  return names.isValid() && names.value().contains(QString::fromLatin1(kServerBusName));
}

bool CVocilexServer::Install() {
  LogEnter("CVocilexServer::Install");
  const std::string folder = GetExeFolder();
  // Checked beforehand so that a missing program gets a message naming the file and folder instead
  // of a general start error.
  if (!std::filesystem::exists(folder + kServiceProgram)) {
    VcxMessageBox(kNoOwnerWindow, mb::kIconError, TableText(kServiceNotFoundId).c_str(), kServiceProgram,
                  folder.c_str());
    return false;
  }
  const int code = RunServiceProgram("/service", "Wait timeout on start service installing process expired");
  // A negative code means RunServiceProgram has shown its box; a second one would repeat the
  // failure. Only a non-zero exit code of the program itself is reported below.
  if (code < 0) return false;
  if (code != 0) {
    ShowCallError(kNoOwnerWindow, TableText(kInstallErrorId).c_str(), static_cast<uint32_t>(code), "");
    return false;
  }
  return true;
}

bool CVocilexServer::UnInstall() {
  LogEnter("CVocilexServer::UnInstall");
  // Nothing to remove is a success, and the service program is not run at all.
  if (!IsServiceInstalled()) return true;
  const int code = RunServiceProgram("/unregserver", "Wait timeout on start service uninstalling process expired");
  if (code < 0) return false;
  if (code != 0) {
    ShowCallError(kNoOwnerWindow, TableText(kUninstallErrorId).c_str(), static_cast<uint32_t>(code), "");
    return false;
  }
  return true;
}

void CVocilexServer::SrvUpdate() { CallOk("SrvUpdate"); }

// Appends to the caller's list without clearing it. Without a connection, or when the answer is an
// error or has another type, the list stays as it was.
void CVocilexServer::SrvGetErrors(std::vector<std::string>& errors) {
  if (!IsConnected()) return;
  const QDBusMessage reply = Call("SrvGetErrors");
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return;
  const QVariant value = reply.arguments().first();
  if (value.userType() != QMetaType::QStringList) return;
  for (const QString& error : value.toStringList()) errors.push_back(error.toStdString());
}

// Shows all errors in one box, one per line, and no box when there are none. The list goes back to
// the caller either way.
std::vector<std::string> CVocilexServer::ShowServiceErrors(WindowHandle owner) {
  std::vector<std::string> errors;
  SrvGetErrors(errors);
  if (errors.empty()) return errors;
  std::string text;
  for (const std::string& error : errors) text += (text.empty() ? "" : "\n") + error;
  PresentMessageBox(owner, TableText(kApplicationTitleId), text, mb::kIconError);
  return errors;
}

void CVocilexServer::CliStart() { CallOk("CliStart"); }
void CVocilexServer::CliClose() { CallOk("CliClose"); }

void CVocilexServer::MonitorSet(bool on) {
  if (!IsConnected()) return;
  // The reply is not checked: the setting is saved even when the service refuses the call.
  Call("MonitorSet", {on});
  // The section is read first: the options pages write their levels there while this record
  // is older, and the monitor switch must not put its old values back.
  config_.LoadMonitors();
  config_.monitorOn = on;
  config_.SaveMonitors();
}

// Unlike MonitorSet this leaves config_ and the file alone, so the saved monitor setting survives
// the switch.
void CVocilexServer::MonitorSwitch(bool on) {
  if (!IsConnected()) return;
  Call("MonitorSet", {on}, "MonitorSwitch");
}

void CVocilexServer::MonitorSetVol(uint16_t volume) {
  if (!IsConnected()) return;
  // Wrapped as ushort so that it travels as a 16-bit unsigned D-Bus value; an int in the variant
  // would be sent as a 32-bit one.
  Call("MonitorSetVol", {QVariant::fromValue<ushort>(volume)});
  // Read again before saving for the same reason as in MonitorSet.
  config_.LoadMonitors();
  config_.monitorVol = volume;
  config_.SaveMonitors();
}

void CVocilexServer::EffectSetActive(int32_t slot) {
  if (!IsConnected()) return;
  // The service reads the slot's effect from the files: they must hold it first.
  config_.activeEffect = slot;
  config_.SaveSys();
  Call("EffectSetActive", {slot});
}

// The slot is an index into effectNames, so one outside the array is refused before the service or
// the file sees it. Here the service is told first and the file written afterwards, the reverse of
// EffectSetActive.
void CVocilexServer::EffectSelect(unsigned slot, const std::string& name) {
  if (!IsConnected() || slot >= kEffectSlots) return;
  Call("EffectSelect", {slot, QString::fromStdString(name)});
  config_.effectNames[slot] = name;
  config_.SaveEffects();
}

void CVocilexServer::BackSetActive(int32_t slot) {
  if (!IsConnected()) return;
  Call("BackSetActive", {slot});
  config_.activeBackSound = slot;
  config_.SaveSys();
}

// Returns the description stored for the slot, which is the file's base name, or an empty text
// when nothing was done.
std::string CVocilexServer::BackSelect(unsigned slot, const std::string& file) {
  if (!IsConnected() || slot >= kBackSoundSlots) return {};
  Call("BackSelect", {slot, QString::fromStdString(file)});
  config_.backSounds[slot].file = file;
  config_.backSounds[slot].descr = FileBaseName(file);
  config_.SaveBackSound(slot);
  return config_.backSounds[slot].descr;
}

void CVocilexServer::BackSetVolume(unsigned slot, uint16_t volume) {
  if (!IsConnected() || slot >= kBackSoundSlots) return;
  Call("BackSetVolume", {slot, QVariant::fromValue<ushort>(volume)});
  config_.backSounds[slot].volume = volume;
  config_.SaveBackSound(slot);
}

std::string CVocilexServer::EmoticSelect(unsigned slot, const std::string& path) {
  if (!IsConnected()) return {};
  Call("EmoticSelect", {slot, QString::fromStdString(path)});
  // The limit is the current length of funSounds, not a constant. For a slot beyond it the service
  // has had its call, but nothing is stored and the name comes back empty.
  if (slot >= config_.funSounds.size()) return {};
  config_.funSounds[slot].file = path;
  // The stored path stays as it was given; only the name is taken from the converted path.
  config_.funSounds[slot].name = FileBaseName(ToSystemPath(path));
  config_.SaveEmotics();
  return config_.funSounds[slot].name;
}

void CVocilexServer::EmoticPlay(unsigned slot) { CallOk("EmoticPlay", {slot}); }
void CVocilexServer::EmoticStop(unsigned slot) { CallOk("EmoticStop", {slot}); }
void CVocilexServer::EmoticStopAll() { CallOk("EmoticStopAll"); }
void CVocilexServer::RecStart() { CallOk("RecStart"); }
void CVocilexServer::RecStop() { CallOk("RecStop"); }
bool CVocilexServer::RecSave(const std::string& path) { return CallOk("RecSave", {QString::fromStdString(path)}); }

// Adds one entry per sound to the caller's list without clearing it, so pass an empty list to make
// positions match slots.
void CVocilexServer::EmoticsStatus(std::vector<bool>& playing) {
  if (!IsConnected()) return;
  const QDBusMessage reply = Call("EmoticsStatus");
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return;
  const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
  // The signature is compared before unpacking, because >> reads the data as the requested type.
  // An empty array still has the signature "ai" and passes.
  if (argument.currentSignature() != QLatin1String("ai")) return;
  QList<int> states;
  argument >> states;
  for (int state : states) playing.push_back(state != 0);
}

// An empty result covers a missing connection, a failed call and an answer of another type alike.
std::vector<int16_t> CVocilexServer::OsciData() {
  std::vector<int16_t> samples;
  if (!IsConnected()) return samples;
  const QDBusMessage reply = Call("OsciData");
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return samples;
  const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
  if (argument.currentSignature() != QLatin1String("an")) return samples;
  QList<short> values;
  argument >> values;
  samples.assign(values.begin(), values.end());
  return samples;
}

QDBusMessage CVocilexServer::TestCall(const char* method, const QVariantList& arguments, int timeoutMs,
                                      const char* wrapper) {
  if (testObject_.isEmpty()) {
    // A missing object yields an error reply made here, so callers can treat it like a failure of
    // the server and need only one check.
    return QDBusMessage::createError(QStringLiteral("org.vocilex.Error.Failed"), QStringLiteral("no test object"));
  }
  const std::string scope =
      wrapper != nullptr ? std::string("CVocilexServer::") + wrapper : std::string("CVocilexServer::Test") + method;
  return CallObject(testObject_, kTestStreamObjectPath, kTestStreamInterface, method, arguments, timeoutMs,
                    scope.c_str());
}

// Polls every 50 ms until the name is free or has another owner. The limit counts only the pauses,
// and the name is looked up once more after the last of them. Blocks the caller; without a bus
// interface the answer is false.
bool CVocilexServer::WaitTestServerNameReleased(const QString& name) {
  QDBusConnectionInterface* bus = connection_.interface();
  for (int waited = 0; bus != nullptr; waited += 50) {
    const QDBusReply<QString> owner = bus->serviceOwner(QLatin1String(kTestServerBusName));
    if (!owner.isValid() || owner.value() != name) return true;
    if (waited >= kTestLoadTimeoutMs) break;
    QThread::msleep(50);
  }
  return false;
}

// Returns true at once when the present object answers; otherwise drops it, starts a server and
// opens its stream. False leaves one of two states: no object at all, or an object whose stream
// did not open. HasTestObject tells them apart.
bool CVocilexServer::TestReloadObject(WindowHandle owner) {
  LogEnter("CVocilexServer::TestReloadObject");
  if (!testObject_.isEmpty() &&
      TestCall("IsOpen", {}, kCallTimeoutMs, "TestReloadObject").type() == QDBusMessage::ReplyMessage) {
    return true;
  }
  // Copied before TestCloseObject clears it: both the wait and the later comparison need the old
  // name.
  const QString previous = testObject_;
  TestCloseObject();
  // A server that just died may still hold its name for a moment; a call now would be routed to
  // the dead connection instead of starting a new server.
  if (!previous.isEmpty() && !WaitTestServerNameReleased(previous)) {
    // Running out of time is only logged. Should the old owner still be there after the start
    // request, the comparison of names below catches it.
    LogPoint("CVocilexServer::TestReloadObject", "the old test server still holds its name");
  }

  ShareActivationEnvironment(connection_);
  QDBusMessage start = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "StartServiceByName");
  start.setArguments({QString::fromLatin1(kTestServerBusName), 0u});
  const QDBusMessage started = connection_.call(start, QDBus::Block, kTestLoadTimeoutMs);
  QString name;
  if (started.type() == QDBusMessage::ReplyMessage && connection_.interface() != nullptr) {
    // The unique name is kept rather than the well-known one. Later calls then reach this one
    // process, and fail once it is gone instead of reaching a successor that has nothing loaded.
    const QDBusReply<QString> unique = connection_.interface()->serviceOwner(QLatin1String(kTestServerBusName));
    if (unique.isValid()) name = unique.value();
  }
  if (name.isEmpty() || name == previous) {
    const std::string reason =
        started.type() == QDBusMessage::ErrorMessage ? started.errorMessage().toStdString() : "no test server";
    // kNoOwnerWindow asks for silence: the failure then shows only in the log and the result.
    if (owner != kNoOwnerWindow) ShowCallError(owner, "Object: TestStream", kFailed, reason);
    LogPoint("CVocilexServer::TestReloadObject", "CoCreateInstance() = 0x%x", kFailed);
    return false;
  }
  // Must be set before StreamInit, since TestCall refuses to send without it.
  testObject_ = name;

  // The object is kept even when its stream cannot open: the caller may fix the devices and retry.
  const QDBusMessage init = TestCall("StreamInit", {}, kTestLoadTimeoutMs, "TestReloadObject");
  if (init.type() == QDBusMessage::ErrorMessage) {
    // The failure's own text, not the code the server put before it.
    if (owner != kNoOwnerWindow) {
      VcxMessageBox(owner, mb::kIconError, TableText(kTestStreamErrorId).c_str(), FailureOf(init).text.c_str());
    }
    return false;
  }
  return true;
}

// The object is forgotten whatever the server answers. Wait::kYes returns after the reply or the
// time limit; otherwise the message is sent and no reply is looked at, so a hung server cannot
// hold up the caller.
void CVocilexServer::TestCloseObject(Wait wait) {
  if (testObject_.isEmpty()) return;
  if (wait == Wait::kYes) {
    TestCall("StreamRelease", {}, kCallTimeoutMs, "TestCloseObject");
  } else {
    LogPoint("CVocilexServer::TestCloseObject", "StreamRelease without waiting");
    connection_.send(TestObjectCall(testObject_, "StreamRelease", {}));
  }
  testObject_.clear();
}

uint32_t CVocilexServer::TestVeLoad(int kind, const std::string& path) {
  LogEnter("CVocilexServer::TestVeLoad", "%d %s", kind, path.c_str());
  // Remakes the object if needed. A new server has no plug-in of the old one, so only the effect
  // loaded here is present afterwards.
  if (!TestReloadObject(kNoOwnerWindow)) return VST_ERR_LOAD;
  const QDBusMessage reply =
      TestCall("VeLoad", {QVariant::fromValue<ushort>(static_cast<ushort>(kind)), QString::fromStdString(path)},
               kTestLoadTimeoutMs);
  const uint32_t result = VeLoadResult(reply);
  LogPoint("CVocilexServer::TestVeLoad", "%u: %s", result, VcxVstErrorText(static_cast<int>(result)).c_str());
  return result;
}

// Goes through TestReloadObject as well, so it can start a server; TestStop and the parameter
// calls work only on an object that is there.
bool CVocilexServer::TestVeUnLoad(int kind) {
  if (!TestReloadObject(kNoOwnerWindow)) return false;
  return TestCall("VeUnLoad", {QVariant::fromValue<ushort>(static_cast<ushort>(kind))}, kTestLoadTimeoutMs).type() ==
         QDBusMessage::ReplyMessage;
}

bool CVocilexServer::TestVeUnLoadAll() {
  TestVeUnLoad(0);
  TestVeUnLoad(1);
  return TestVeUnLoad(2);
}

void CVocilexServer::TestStart() {
  if (TestReloadObject(kNoOwnerWindow)) TestCall("Start", {}, kTestLoadTimeoutMs);
}

void CVocilexServer::TestStop() {
  if (HasTestObject()) TestCall("Stop");
}

void CVocilexServer::TestVeSetParams(int kind, const std::vector<VstParam>& params) {
  if (!HasTestObject()) return;
  // Only the values travel, as doubles, and their position in the list is what identifies a
  // parameter. The order must be the one TestVeGetParams delivered.
  QList<double> values;
  values.reserve(static_cast<qsizetype>(params.size()));
  for (const VstParam& param : params) values.append(param.value);
  TestCall("VeSetParams", {QVariant::fromValue<ushort>(static_cast<ushort>(kind)), QVariant::fromValue(values)});
}

void CVocilexServer::TestVeGetParams(int kind, std::vector<VstParam>& params) {
  if (!HasTestObject()) return;
  const QDBusMessage reply = TestCall("VeGetParams", {QVariant::fromValue<ushort>(static_cast<ushort>(kind))});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return;
  const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
  if (argument.currentSignature() != QLatin1String("ad")) return;
  QList<double> values;
  argument >> values;
  // Cleared only now that a valid answer is at hand, so each failure above leaves the caller's
  // list untouched.
  params.clear();
  for (double value : values) params.push_back(VstParam{static_cast<float>(value), {}});
}

// The caller must have made sure of a test object. The context owns the watcher: if it is
// destroyed before the answer arrives, the callback is not called, so it may refer to the
// context's members.
void CVocilexServer::TestCallAsync(const char* method, const QVariantList& arguments, QObject* context,
                                   std::function<void(const QDBusMessage&)> answered) {
  const std::string scope = std::string("CVocilexServer::Test") + method;
  const QDBusMessage message = TestObjectCall(testObject_, method, arguments);
  LogEnter(scope.c_str());
  // A box in the server waits for its user: no time limit on the answer.
  auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, kWaitAsLongAsTheBus), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [watcher, scope, answered = std::move(answered)] {
                     const QDBusMessage reply = watcher->reply();
                     if (reply.type() == QDBusMessage::ErrorMessage) {
                       LogPoint(scope.c_str(), "%s", reply.errorMessage().toUtf8().constData());
                     } else {
                       LogPoint(scope.c_str(), "0x0");
                     }
                     watcher->deleteLater();
                     // Called for error replies too, so the callback has to look at the type.
                     if (answered) answered(reply);
                   });
}

// The callback runs once the server has answered, even with an error, and says nothing about
// success. Without a test object it is not called.
void CVocilexServer::TestVeShowConfig(int kind, WindowHandle parent, QObject* context, std::function<void()> opened) {
  if (!HasTestObject()) return;
  TestCallAsync(
      "VeShowConfig",
      {QVariant::fromValue<ushort>(static_cast<ushort>(kind)), QVariant::fromValue<uint>(static_cast<uint>(parent))},
      context, [opened = std::move(opened)](const QDBusMessage&) {
        if (opened) opened();
      });
}

void CVocilexServer::TestVeLoadAsync(int kind, const std::string& path, QObject* context,
                                     std::function<void(uint32_t)> loaded) {
  LogEnter("CVocilexServer::TestVeLoadAsync", "%d %s", kind, path.c_str());
  // Only the loading runs in the background. Making the object, when there is none that answers,
  // still blocks here.
  if (!TestReloadObject(kNoOwnerWindow)) {
    // Told from the event loop, as an answer from the server would be.
    QTimer::singleShot(0, context, [loaded = std::move(loaded)] { loaded(VST_ERR_LOAD); });
    return;
  }
  // The result arrives through the event loop on this way too, so the caller can finish its own
  // set-up before loaded runs.
  TestCallAsync("VeLoad", {QVariant::fromValue<ushort>(static_cast<ushort>(kind)), QString::fromStdString(path)},
                context, [loaded = std::move(loaded)](const QDBusMessage& reply) {
                  const uint32_t result = VeLoadResult(reply);
                  LogPoint("CVocilexServer::TestVeLoadAsync", "%u: %s", result,
                           VcxVstErrorText(static_cast<int>(result)).c_str());
                  loaded(result);
                });
}

void CVocilexServer::TestStopAndUnLoadAllNoWait() {
  if (!HasTestObject()) return;
  // Sends without waiting. The bus keeps the order of messages from one connection to one
  // receiver, so Stop arrives before the three unloads.
  const auto send = [this](const char* method, const QVariantList& arguments) {
    LogPoint("CVocilexServer::TestStopAndUnLoadAllNoWait", "%s", method);
    connection_.send(TestObjectCall(testObject_, method, arguments));
  };
  send("Stop", {});
  for (ushort kind = 0; kind < 3; ++kind) send("VeUnLoad", {QVariant::fromValue(kind)});
}

// 0 means that no window is known: there is no object, the call failed, or the server itself
// answered 0.
WindowHandle CVocilexServer::TestVeCfgHWND(int kind) {
  if (!HasTestObject()) return 0;
  const QDBusMessage reply = TestCall("VeCfgHWND", {QVariant::fromValue<ushort>(static_cast<ushort>(kind))});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return 0;
  return reply.arguments().first().toUInt();
}

// A failed call counts as unchanged, so false does not prove that the server was asked
// successfully.
bool CVocilexServer::TestVeIsChanged(int kind) {
  if (!HasTestObject()) return false;
  const QDBusMessage reply = TestCall("VeIsChanged", {QVariant::fromValue<ushort>(static_cast<ushort>(kind))});
  return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
         reply.arguments().first().toBool();
}

// Built on the first call and shared by all callers, so held_, testObject_ and config_ are the
// same for the whole program.
CVocilexServer& GetServer() {
  static CVocilexServer server;
  return server;
}

}  // namespace vocilex

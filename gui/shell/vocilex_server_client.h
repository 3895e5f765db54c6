#pragma once
// The GUI's client of the voice service (org.vocilex.Server on the session bus). Every window
// reaches the service through the one process-wide instance. The wrappers keep config.ini in
// step with what they send, so that the service, which reads only the files, finds the same
// state after a reload or a restart. GUI thread only.
//
// Every call waits at most kCallTimeoutMs for its answer: a service that hangs costs the window
// that long once, then the call counts as failed. Connecting never waits: the service is
// started by bus activation and the window hears of it from the bus (ServiceWatcher).
//
// Connected means that the client holds the service's interface: from a successful Open on,
// also while the service is away. Calls then fail at once, and the mirroring wrappers still keep
// config.ini, so what the user changes meanwhile is there when the service comes back.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/base/error_box_owner.h"
#include "audio/config/ini_config.h"
#include "audio/config/voice_effect_info.h"

namespace vocilex {

class CVocilexServer {
 public:
  static constexpr int kCallTimeoutMs = 2000;
  // The longest wait for the service program run by Install and UnInstall.
  static constexpr int kInstallTimeoutMs = 5000;

  explicit CVocilexServer(QDBusConnection connection = QDBusConnection::sessionBus());
  virtual ~CVocilexServer() = default;

  // True when the service answers. Otherwise reloads the configuration and asks the bus to
  // start the service on this program folder (gui/common/activation_environment.h), without
  // waiting for it: the bus answers once the service owns its name, or fails the start after
  // its own activation time-out. A failed start drops the interface and is shown in a box over
  // `owner`, or handed to `failed` when one is given.
  bool Open(WindowHandle owner, std::function<void(const std::string& reason)> failed = {});
  // The interface is held (see above), or the service owns its name on the bus.
  bool IsConnected() const;
  // The service owns its name on the bus.
  bool ServiceRuns() const;
  bool SrvIsWorking();
  bool SrvEnsureWorking(WindowHandle owner);
  // A fresh record: its paths follow the program folder, its values the files.
  void ReloadConfig() {
    config_ = IniConfig();
    config_.LoadAll();
  }
  IniConfig& Config() { return config_; }

  bool IsServiceInstalled();
  bool Install();
  bool UnInstall();

  void SrvUpdate();
  void SrvGetErrors(std::vector<std::string>& errors);
  // Shows the service's errors in one box over owner (none when there are none); the errors shown.
  std::vector<std::string> ShowServiceErrors(WindowHandle owner);
  void CliStart();
  void CliClose();

  void MonitorSet(bool on);
  // Switches the service's monitoring without recording it in config.ini (a preview's pause).
  void MonitorSwitch(bool on);
  void MonitorSetVol(uint16_t volume);
  void EffectSetActive(int32_t slot);
  void EffectSelect(unsigned slot, const std::string& name);
  void BackSetActive(int32_t slot);
  std::string BackSelect(unsigned slot, const std::string& file);
  void BackSetVolume(unsigned slot, uint16_t volume);
  std::string EmoticSelect(unsigned slot, const std::string& path);
  void EmoticPlay(unsigned slot);
  void EmoticStop(unsigned slot);
  void EmoticStopAll();
  void RecStart();
  void RecStop();
  // False when not connected or the service could not write the file (an empty path discards
  // the recording, which the service also answers with a failure).
  bool RecSave(const std::string& path);

  void EmoticsStatus(std::vector<bool>& playing);
  // The samples the service collected since the last call; empty when none.
  std::vector<int16_t> OsciData();

  // The effect test server (org.vocilex.TestServer, started by the bus on demand). The test
  // object is the server process that answered its creation: calls go to that process's unique
  // bus name, so a call after it ended fails instead of silently starting a new, empty server.
  // Plug-in kinds: 0 effect, 1 filter, 2 equalizer.
  //
  // Starting the server, opening its stream and loading a plug-in wait at most
  // kTestLoadTimeoutMs; every other test call kCallTimeoutMs.
  static constexpr int kTestLoadTimeoutMs = 10000;

  // True when a working test object exists or was made and its stream opened. With an owner
  // window, failures are shown there.
  bool TestReloadObject(WindowHandle owner);
  // Releases the test object's stream and forgets the object. Without waiting (kNo) the release
  // is only sent: the server takes it once a load it holds has returned.
  enum class Wait { kYes, kNo };
  void TestCloseObject(Wait wait = Wait::kYes);
  bool HasTestObject() const { return !testObject_.isEmpty(); }
  // The unique bus name of the test object; empty when there is none.
  const QString& TestObjectName() const { return testObject_; }
  // The plug-in host's error number (0 = loaded); 1 when the server cannot be reached.
  uint32_t TestVeLoad(int kind, const std::string& path);
  // The same without waiting: a plug-in that faults while it loads holds the server's answer
  // until the user has closed the server's box about it, for as long as that takes. `loaded`
  // gets the error number (1 also when the server ended meanwhile), unless `context` (not null)
  // is gone by then.
  // Later calls wait in the server until the load has returned.
  void TestVeLoadAsync(int kind, const std::string& path, QObject* context, std::function<void(uint32_t)> loaded);
  // Stops the live test and unloads every kind without waiting for the answers (the server
  // takes them in order, once a load it is busy with has returned).
  void TestStopAndUnLoadAllNoWait();
  bool TestVeUnLoad(int kind);
  bool TestVeUnLoadAll();
  void TestStart();
  void TestStop();
  void TestVeSetParams(int kind, const std::vector<VstParam>& params);
  // Replaces `params` with the plug-in's current values; leaves it alone when they cannot be read.
  void TestVeGetParams(int kind, std::vector<VstParam>& params);
  // Opens the kind's editor window, owned by `parent` (an X11 window id). The server may answer
  // only after the user closed a box it shows, so the call does not wait: `opened` runs when the
  // server has answered, unless `context` is gone by then.
  void TestVeShowConfig(int kind, WindowHandle parent, QObject* context = nullptr, std::function<void()> opened = {});
  // The kind's editor window (an X11 window id); 0 when none is open or there is no test object.
  WindowHandle TestVeCfgHWND(int kind);
  // Whether the user changed a parameter of the kind's plug-in since it was loaded.
  bool TestVeIsChanged(int kind);

 private:
  // A call to the service, logged under the wrapper's name (the method's unless given); the
  // reply (an error reply on failure or time-out).
  QDBusMessage Call(const char* method, const QVariantList& arguments = {}, const char* wrapper = nullptr);
  bool CallOk(const char* method, const QVariantList& arguments = {}, const char* wrapper = nullptr);
  // A logged call that never starts a server; the reply (an error reply on failure or time-out).
  QDBusMessage CallObject(const QString& destination, const char* path, const char* interface, const char* method,
                          const QVariantList& arguments, int timeoutMs, const char* logScope);
  // A call to the test object; an error reply when there is none.
  // Logged under the wrapper's name, "Test" and the method's unless given.
  QDBusMessage TestCall(const char* method, const QVariantList& arguments = {}, int timeoutMs = kCallTimeoutMs,
                        const char* wrapper = nullptr);
  // A call to the test object that does not wait: `answered` gets the reply (an error reply when
  // the server ends first) unless `context` is gone by then. Logged like TestCall.
  void TestCallAsync(const char* method, const QVariantList& arguments, QObject* context,
                     std::function<void(const QDBusMessage&)> answered);
  // Waits until `name` no longer owns the test server's bus name (a dead server's name is
  // released once the bus notices); false when it still does after kTestLoadTimeoutMs.
  bool WaitTestServerNameReleased(const QString& name);

  QDBusConnection connection_;
  IniConfig config_;
  QString testObject_;
  // The service's interface is held (Open succeeded, or its start is on its way).
  bool held_ = false;
  bool startPending_ = false;
  // Parent of the watchers of unanswered starts: they end with the client.
  std::unique_ptr<QObject> replies_;
};

// The process-wide client of the main thread.
CVocilexServer& GetServer();

}  // namespace vocilex

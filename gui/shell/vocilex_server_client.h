#pragma once
// The GUI's client of the voice service (org.vocilex.Server on the session bus). Every window
// reaches the service through the one process-wide instance. The wrappers keep config.ini in
// step with what they send, so that the service, which reads only the files, finds the same
// state after a reload or a restart. GUI thread only.
//
// Every call waits at most kCallTimeoutMs for its answer: a service that hangs costs the window
// that long once, then the call counts as failed. Connecting never waits: the service is
// started by bus activation and the window hears of it from the bus (ServiceWatcher).

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/base/error_box_owner.h"
#include "audio/config/ini_config.h"

namespace vocilex {

class CVocilexServer {
 public:
  static constexpr int kCallTimeoutMs = 2000;
  // The longest wait for the service program run by Install and UnInstall.
  static constexpr int kInstallTimeoutMs = 5000;

  explicit CVocilexServer(QDBusConnection connection = QDBusConnection::sessionBus());
  virtual ~CVocilexServer() = default;

  // True when the service answers. Otherwise reloads the configuration and asks the bus to
  // start the service; false (after a message box) when the bus cannot start it.
  bool Open(WindowHandle owner);
  bool IsConnected() const;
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
  void ShowServiceErrors(WindowHandle owner);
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

  // The effect test server is not part of this program yet: every test call answers that the
  // test object cannot be made.
  bool TestReloadObject(WindowHandle owner);
  uint32_t TestVeLoad(int kind, const std::string& path);

 private:
  // A call to the service; the reply (an error reply on failure or time-out).
  QDBusMessage Call(const char* method, const QVariantList& arguments = {});
  bool CallOk(const char* method, const QVariantList& arguments = {});

  QDBusConnection connection_;
  IniConfig config_;
};

// The process-wide client of the main thread.
CVocilexServer& GetServer();

}  // namespace vocilex

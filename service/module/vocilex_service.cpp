#include "service/module/vocilex_service.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "audio/base/file_helpers.h"
#include "audio/base/log.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/config/crash_record.h"
#include "audio/config/ini_config.h"
#include "audio/config/text_language.h"
#include "audio/engine/sound_devices.h"
#include "audio/vst/plugin_watchdog.h"
#include "service/dbus/bus_receive_limit.h"
#include "service/dbus/dbus_server_bus.h"
#include "service/dbus/vocilex_control.h"
#include "service/dbus/voice_server_control.h"
#include "service/module/command_line.h"
#include "service/module/service_registration.h"
#include "service/module/single_instance_lock.h"
#include "service/module/termination_signals.h"
#include "service/server/voice_server.h"

namespace vocilex {
namespace {

constexpr uint32_t kNoSessionBus = 0x80004005;    // the generic failure: nothing to serve on
constexpr uint32_t kAlreadyRunning = 0x800700B7;  // ERROR_ALREADY_EXISTS: another service runs

constexpr int kLockAttempts = 40;
constexpr int kLockRetryMs = 200;

// A failed start's exit code: the low byte of its failure code (0x800700B7 exits with 183),
// never 0.
int StartFailureExitCode(uint32_t failure) {
  const int code = static_cast<int>(failure & 0xFF);
  return code != 0 ? code : 1;
}

int Registration(ServiceCommand command) {
  RegistrationContext context;
  bool ok = CurrentRegistrationContext(context);
  switch (command) {
    case ServiceCommand::kRegServer: ok = ok && RegisterLocalServer(context); break;
    case ServiceCommand::kService: ok = ok && RegisterService(context); break;
    case ServiceCommand::kUnregServer:
      ok = ok && UnregisterServer(context);
      // Chat programs must not keep recording from a card that no service feeds any more.
      RestoreDefaultRecordingDevice();
      break;
    case ServiceCommand::kRun: break;
  }
  if (!ok) std::fprintf(stderr, "VocilexServer: the registration failed; see vcx_srv.log\n");
  return ok ? 0 : 1;
}

}  // namespace

CVocilexService::CVocilexService() = default;

CVocilexService::~CVocilexService() { PostMessageLoop(false); }

int CVocilexService::Main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ServiceCommand command = ParseServiceCommandLine(arguments);
  // Everything, the registration switches included, logs into the program folder.
  const std::string folder = SetCurrentDirToExeFolder();
  InitDataFolders(folder);
  // The crash writer must not allocate after a plug-in fault: fix its paths now.
  PrepareCrashRecord();
  IniConfig config;
  config.LoadSys();
  LogStart("vcx_srv.log", static_cast<unsigned>(config.logLevelSrv));
  if (command != ServiceCommand::kRun) return Registration(command);
  return Run(argc, argv);
}

int CVocilexService::Run(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  TerminationSignals termination;
  StartPluginWatchdog();
  const uint32_t started = PreMessageLoop();
  if (started != 0) {
    LogError("Service started failed. Error: 0x%X", started);
    const int exitCode = StartFailureExitCode(started);
    LogInfo("VocilexServer exits with %d (0x%X)", exitCode, started);
    // A half-started server is not stopped step by step; deleting it ends what it started.
    PostMessageLoop(false);
    return exitCode;
  }
  LogInfo("Service started");
  // A session service ends with its session: once the bus has gone nobody can reach it.
  QTimer busCheck;
  QObject::connect(&busCheck, &QTimer::timeout, [] {
    if (!QDBusConnection::sessionBus().isConnected()) {
      LogInfo("The session bus has gone");
      QCoreApplication::quit();
    }
  });
  busCheck.start(1000);
  QCoreApplication::exec();
  PostMessageLoop(true);
  LogInfo("Service stopped");
  return 0;
}

uint32_t CVocilexService::PreMessageLoop() {
  LogVersion("Service");
  // The error list the GUI shows speaks the GUI's language.
  UseConfiguredStringLanguage();
  LoadResStrings();

  // Before anything touches a device: a second service must never play into the virtual card.
  // A previous service that is still stopping holds the lock for a moment: it is given the same
  // 40 x 200 ms as the bus name.
  const std::string lockPath = SingleInstanceLock::DefaultPath();
  SingleInstanceLock::Result locked = SingleInstanceLock::Result::kHeldByOther;
  for (int attempt = 0; attempt < kLockAttempts && locked == SingleInstanceLock::Result::kHeldByOther; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(kLockRetryMs));
    locked = instanceLock_.Take(lockPath);
  }
  if (locked == SingleInstanceLock::Result::kHeldByOther) {
    LogError("Another VocilexServer is running (%s is locked). Cannot start service", lockPath.c_str());
    return kAlreadyRunning;
  }
  if (locked == SingleInstanceLock::Result::kFailed) {
    LogWarning("Running without the single-instance lock; the bus name still keeps a second service out");
  }

  QDBusConnection connection = QDBusConnection::sessionBus();
  if (!connection.isConnected()) {
    const std::string error = connection.lastError().message().toStdString();
    LogError("No session bus: %s", error.c_str());
    return kNoSessionBus;
  }
  ReceiveAnyBusMessage(connection);
  operations_ = std::make_unique<VoiceServerControl>();
  control_ = std::make_unique<CVocilexControl>(*operations_);
  bus_ = std::make_unique<DbusServerBus>(connection, *control_);
  // The object is served before the server owns its name, which is the last step of the start:
  // a client that sees the name can call at once.
  if (!control_->Export(connection)) return kNoSessionBus;
  server_ = std::make_unique<VoiceServer>(*bus_);
  return server_->ServerRun();
}

void CVocilexService::PostMessageLoop(bool started) {
  if (bus_) bus_->ReleaseServerName();
  // A sound still loading for a caller finishes before the server it loads into stops.
  if (control_) control_->FinishQueuedCalls();
  if (server_) {
    if (started) server_->ServerStop();
    server_.reset();
  }
  ClearResStrings();
  if (control_) control_->Unexport();
  bus_.reset();
  control_.reset();
  operations_.reset();
}

}  // namespace vocilex

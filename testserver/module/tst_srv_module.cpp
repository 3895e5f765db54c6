#include "testserver/module/tst_srv_module.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "audio/base/file_helpers.h"
#include "audio/base/log.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/config/crash_record.h"
#include "audio/config/ini_config.h"
#include "audio/config/text_language.h"
#include "audio/vst/vst_host_settings.h"
#include "gui/common/dialog_look.h"
#include "service/dbus/bus_name_claim.h"
#include "service/dbus/bus_names.h"
#include "service/module/registration_files.h"
#include "testserver/dbus/client_lifetime.h"
#include "testserver/dbus/test_stream.h"
#include "testserver/dbus/test_stream_names.h"
#include "testserver/dbus/test_stream_object.h"
#include "testserver/editor/editor_support.h"
#include "testserver/module/kill_mode.h"
#include "testserver/module/tst_srv_command_line.h"

namespace vocilex {

namespace {

const QString kBusName = QLatin1String(kTestServerBusName);
constexpr unsigned long kPauseAfterServingMs = 1000;

void StartProgram() {
  const std::string folder = SetCurrentDirToExeFolder();
  InitDataFolders(folder);
  PrepareCrashRecord();
  IniConfig config;
  config.LoadSys();
  LogStart("vcx_tstsrv.log", static_cast<unsigned>(config.logLevelTst));
}

int Registration(TstSrvCommand command) {
  const std::string file = UserActivationFilePath(kTestServerBusName);
  bool ok = !file.empty();
  if (command == TstSrvCommand::kRegServer) {
    const std::optional<std::string> text = DbusActivationFileText(kTestServerBusName, GetModulePath(), nullptr);
    ok = ok && text && WriteRegistrationFile(file, *text);
  } else {
    ok = ok && RemoveRegistrationFile(file);
  }
  if (!ok) std::fprintf(stderr, "VocilexTstSrv: the registration failed; see vcx_tstsrv.log\n");
  return ok ? 0 : 1;
}

// Owning the bus name is the single-instance lock: asks for it until timeoutMs have passed.
BusNameClaim LockSingleInstance(const QDBusConnection& connection, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    const BusNameClaim claim = ClaimBusName(connection, kBusName);
    if (claim != BusNameClaim::kHeldByOther || waited.elapsed() >= timeoutMs) return claim;
    QThread::msleep(50);
  }
}

int Kill(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QDBusConnection connection = QDBusConnection::sessionBus();
  if (connection.isConnected()) {
    // A running server disconnects its clients and gives up its name (a server that did not
    // run is started by this call and ends the same way).
    const QDBusMessage reply =
        connection.call(QDBusMessage::createMethodCall(kBusName, QLatin1String(kTestStreamObjectPath),
                                                       QLatin1String(kTestStreamInterface), QStringLiteral("Kill")),
                        QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ReplyMessage &&
        LockSingleInstance(connection, kKillWaitMs) == BusNameClaim::kAcquired)
      ReleaseBusName(connection, kBusName);
  }
  const int error = EndOtherInstances(GetModulePath());
  if (error != 0) LogError("Kill mode: cannot end another instance: errno %d", error);
  return error;
}

// Whether an X server answers at $DISPLAY; without one the server runs with no windows.
bool DisplayReachable() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  const bool reachable = connection != nullptr && xcb_connection_has_error(connection) == 0;
  if (connection != nullptr) xcb_disconnect(connection);
  return reachable;
}

int Serve(int argc, char** argv) {
  const bool display = DisplayReachable();
  if (!display)
    qputenv("QT_QPA_PLATFORM", "offscreen");
  else
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  LogVersion("TestStreamObj");
  // Its boxes stand over the GUI's windows and speak the GUI's language.
  UseConfiguredStringLanguage();
  LoadResStrings();
  VstSetShowErrorBoxes(true);
  if (display) {
    // Its boxes stand over the GUI's dark windows: the same look, whatever the desktop's theme.
    ApplyProgramLook();
    InstallEditorMessageBoxes();
  }

  QDBusConnection connection = QDBusConnection::sessionBus();
  if (!connection.isConnected()) {
    LogError("No session bus");
    return kExitNoBus;
  }
  int result = 0;
  {
    auto stream = std::make_unique<CTestStream>();
    if (display) stream->SetShowConfig(ShowEditorDialog);
    ClientLifetime lifetime(connection, [] { QCoreApplication::quit(); });
    std::unique_ptr<TestStreamObject> object;
    object = std::make_unique<TestStreamObject>(*stream, lifetime, [&] {
      object->Unexport();
      ReleaseBusName(connection, kBusName);
    });
    // Served before the name is owned: the call that started the server is delivered as soon
    // as the name is ours.
    if (!object->Export(connection)) return 1;
    const BusNameClaim claim = LockSingleInstance(connection, kSingleInstanceWaitMs);
    if (claim == BusNameClaim::kAcquired) {
      LogInfo("Test server started%s", display ? "" : " without a display");
      result = QApplication::exec();
      LogInfo("Test server stopped");
    } else {
      result = claim == BusNameClaim::kHeldByOther ? kExitOtherInstance : 1;
      LogInfo("Test server not started: %s", result == kExitOtherInstance ? "another instance runs" : "no bus name");
    }
    object->Unexport();
    // A server that has served withdraws its object and pauses before it gives up the name.
    if (claim == BusNameClaim::kAcquired) QThread::msleep(kPauseAfterServingMs);
    ReleaseBusName(connection, kBusName);
    CloseEditorDialogs(stream->Stream());
  }
  ClearResStrings();
  return result;
}

}  // namespace

int CVocilexTstSrvModule::Main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const TstSrvCommand command = ParseTstSrvCommandLine(arguments);
  StartProgram();
  switch (command) {
    case TstSrvCommand::kKill: return Kill(argc, argv);
    case TstSrvCommand::kRegServer:
    case TstSrvCommand::kUnregServer: return Registration(command);
    case TstSrvCommand::kRun: break;
  }
  return Serve(argc, argv);
}

}  // namespace vocilex

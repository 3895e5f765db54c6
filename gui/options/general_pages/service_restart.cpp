/*
 * Chooses between two ways to restart by whether the user unit file is on disk: one systemctl
 * call, or a stop and a start over D-Bus. On the D-Bus way the ownership of kServerBusName stands
 * for a running service, so the start waits until that name is free. Both waits poll in steps of
 * kPollMs, so that a cancel is noticed soon. Steps hand back an empty string to go on and a
 * message to stop.
 */
#include "gui/options/general_pages/service_restart.h"

#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstring>
#include <filesystem>

#include "audio/base/log.h"
#include "gui/common/activation_environment.h"
#include "gui/skin/main_window_skin.h"
#include "service/dbus/bus_names.h"
#include "service/module/registration_files.h"

namespace vocilex {

namespace {

constexpr unsigned kStartErrorId = 208;
constexpr int kPollMs = 50;

// A missing path or an error from the file system counts as not installed, which leads to the
// D-Bus way.
bool UnitInstalled() {
  const std::optional<RegistrationPaths> paths = UserRegistrationPaths();
  std::error_code ignored;
  return paths && std::filesystem::exists(paths->unitFile, ignored);
}

// Runs systemctl --user with the arguments; empty on success, else its message.
std::string RunSystemctl(const QStringList& arguments, const std::atomic<bool>& cancel) {
  QProcess process;
  // systemctl reports failures on stderr; merged, they are part of what readAll returns below.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start("systemctl", QStringList{"--user"} + arguments);
  if (!process.waitForStarted(kServiceStopTimeoutMs)) return "systemctl: " + process.errorString().toStdString();
  QElapsedTimer timer;
  timer.start();
  while (!process.waitForFinished(kPollMs)) {
    // The limit is 2 * 10000 = 20000 ms, as this one call covers both the stop and the start.
    if (cancel || timer.elapsed() > 2 * kServiceStopTimeoutMs) {
      process.kill();
      // Gives the killed child up to a second to be reaped before process goes out of scope.
      process.waitForFinished(1000);
      return cancel ? std::string() : "systemctl did not finish in time";
    }
  }
  // The exit code means something only after a normal exit, so a crash is tested for as well.
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return {};
  const std::string output = QString::fromLocal8Bit(process.readAll()).trimmed().toStdString();
  return output.empty() ? "systemctl failed with exit code " + std::to_string(process.exitCode()) : output;
}

bool ServiceRuns(QDBusConnection& bus) {
  const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(QLatin1String(kServerBusName));
  return registered.isValid() && registered.value();
}

// SIGTERM to the owner of the service's name, then waits until the name is free.
std::string StopByTerminate(QDBusConnection& bus, const std::atomic<bool>& cancel) {
  if (!ServiceRuns(bus)) return {};  // stopped already: nothing to send
  const QDBusReply<uint> pid = bus.interface()->servicePid(QLatin1String(kServerBusName));
  if (!pid.isValid() || pid.value() == 0) return pid.error().message().toStdString();
  LogInfo("Restart: stopping the service (process %u)", pid.value());
  if (::kill(static_cast<pid_t>(pid.value()), SIGTERM) != 0) return std::strerror(errno);
  QElapsedTimer timer;
  timer.start();
  while (ServiceRuns(bus)) {
    // Empty here does not mean stopped: the caller has to look at cancel again before it starts
    // the service.
    if (cancel) return {};
    if (timer.elapsed() > kServiceStopTimeoutMs) return "The voice service did not stop.";
    QThread::msleep(kPollMs);
  }
  return {};
}

std::string StartByActivation(QDBusConnection& bus) {
  // Has to come before startService: an activated process gets its environment from the bus side,
  // not from this process.
  ShareActivationEnvironment(bus);
  const QDBusReply<void> started = bus.interface()->startService(QLatin1String(kServerBusName));
  if (started.isValid()) return {};
  return TableText(kStartErrorId) + "\n" + started.error().message().toStdString();
}

}  // namespace

std::string RestartVoiceService(const std::atomic<bool>& cancel) {
  LogEnter("RestartVoiceService");
  std::string error;
  if (UnitInstalled()) {
    // systemd stops the unit, waits for the stop, then starts it.
    error = RunSystemctl({"restart", kServiceUnitName}, cancel);
  } else {
    // Qt keeps bus connections by name for the whole process, so the thread id keeps this one
    // apart from other threads' connections.
    const QString name = QString("vocilex-restart-%1").arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    {
      // The inner block ends the life of this handle before disconnectFromBus; a connection stays
      // open while a handle still refers to it.
      QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
      if (!bus.isConnected() || bus.interface() == nullptr) {
        error = TableText(kStartErrorId) + "\n" + bus.lastError().message().toStdString();
      } else {
        error = StopByTerminate(bus, cancel);
        if (error.empty() && !cancel) error = StartByActivation(bus);
      }
    }
    QDBusConnection::disconnectFromBus(name);
  }
  if (cancel) error.clear();
  LogLeave("RestartVoiceService", "%s", error.empty() ? "ok" : error.c_str());
  return error;
}

}  // namespace vocilex

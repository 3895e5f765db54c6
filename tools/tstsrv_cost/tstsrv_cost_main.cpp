// The effect test server's cost at rest and at work: CPU time (utime + stime) and wake-ups
// (voluntary context switches) per second of every thread of VocilexTstSrv, and the sound
// server's CPU time beside it, from /proc, in the states the effect editor drives it through:
//   voice     the sound server alone with the voice, before the test server starts
//   open      the stream initialised, nothing loaded, not started (the editor is opening)
//   silent    started with no plug-in (a new effect before one is chosen)
//   playing   Lurvane loaded and playing, no editor window
//   editor    the same with Lurvane's editor window open, owned by a window of this program
//   closed    stopped and unloaded, as the effect editor leaves it when it closes; the server
//             lives on as long as the GUI that called it
// The server is started by bus activation on an X server of this program's own, beside the
// private servers:
//   scripts/with-test-servers.sh [--pipewire] build/tools/vocilex-tstsrv-cost [VocilexTstSrv]
// VOCILEX_COST_SECONDS sets the seconds per state (30); a voice plays into the test microphone
// throughout. VOCILEX_COST_DISPLAY=0 starts the server without a display (no editor state).
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "audio/base/testing/temp_folder.h"
#include "service/dbus/bus_names.h"
#include "service/e2e/service_fixture.h"
#include "service/e2e/sound_server_pids.h"
#include "testserver/dbus/test_stream_names.h"
#include "testserver/e2e/test_server_fixture.h"
#include "testserver/testing/xvfb_display.h"

namespace vocilex {
namespace {

struct ThreadCost {
  std::string name;
  long long ticks = 0;
  long long wakeups = 0;
};

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// utime + stime of a /proc stat file, in clock ticks.
long long StatTicks(const std::string& path) {
  const std::string text = FirstLine(path);
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stoll(field);
  }
  return ticks;
}

long long VoluntarySwitches(const std::string& statusPath) {
  std::ifstream status(statusPath);
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stoll(line.substr(24));
  }
  return 0;
}

std::map<int, ThreadCost> Threads(int pid) {
  std::map<int, ThreadCost> threads;
  const std::string task = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(task, error)) {
    const std::string path = entry.path().string();
    ThreadCost& cost = threads[std::stoi(entry.path().filename().string())];
    // The main thread by its role; the others by their names (the engine's bears the program's).
    cost.name = std::stoi(entry.path().filename().string()) == pid ? "main" : FirstLine(path + "/comm");
    cost.ticks = StatTicks(path + "/stat");
    cost.wakeups = VoluntarySwitches(path + "/status");
  }
  return threads;
}

long long ServerTicks(const std::vector<pid_t>& pids) {
  long long ticks = 0;
  for (pid_t pid : pids) ticks += StatTicks("/proc/" + std::to_string(pid) + "/stat");
  return ticks;
}

int Seconds() {
  const char* text = std::getenv("VOCILEX_COST_SECONDS");
  const int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 30;
}

// Lets the event loop run (the editor window's owner must answer its X server) for a while.
void Run(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void Measure(const char* label, int pid, const std::vector<pid_t>& server) {
  if (pid <= 0) {  // the sound server alone
    const long long serverBefore = ServerTicks(server);
    const auto start = std::chrono::steady_clock::now();
    Run(Seconds() * 1000);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-8s %44s sound server %6.1f ms/s   load %s\n", label, "",
                static_cast<double>(ServerTicks(server) - serverBefore) * 1000.0 /
                    static_cast<double>(sysconf(_SC_CLK_TCK)) / elapsed,
                FirstLine("/proc/loadavg").substr(0, 5).c_str());
    std::fflush(stdout);
    return;
  }
  const double tick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  const auto before = Threads(pid);
  const long long serverBefore = ServerTicks(server);
  const auto start = std::chrono::steady_clock::now();
  Run(Seconds() * 1000);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto after = Threads(pid);
  const double serverMs = static_cast<double>(ServerTicks(server) - serverBefore) * tick / elapsed;
  double totalMs = 0, totalWakeups = 0;
  std::string lines;
  for (const auto& [tid, cost] : after) {
    const auto old = before.find(tid);
    const long long ticks = cost.ticks - (old != before.end() ? old->second.ticks : 0);
    const long long wakeups = cost.wakeups - (old != before.end() ? old->second.wakeups : 0);
    const double ms = static_cast<double>(ticks) * tick / elapsed;
    const double perSecond = static_cast<double>(wakeups) / elapsed;
    totalMs += ms;
    totalWakeups += perSecond;
    if (ticks == 0 && wakeups == 0) continue;
    char line[160];
    std::snprintf(line, sizeof line, "    %-18s %7.1f ms/s %6.0f wake-ups/s\n", cost.name.c_str(), ms, perSecond);
    lines += line;
  }
  std::printf("%-8s test server %6.1f ms/s %6.0f wake-ups/s   sound server %6.1f ms/s   load %s\n%s", label, totalMs,
              totalWakeups, serverMs, FirstLine("/proc/loadavg").substr(0, 5).c_str(), lines.c_str());
  std::fflush(stdout);
}

QDBusMessage Call(const QDBusConnection& bus, const char* method, const QVariantList& arguments = {}) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QLatin1String(kTestServerBusName), QLatin1String(kTestStreamObjectPath),
                                     QLatin1String(kTestStreamInterface), QLatin1String(method));
  call.setArguments(arguments);
  const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, 20000);
  if (reply.type() != QDBusMessage::ReplyMessage)
    std::fprintf(stderr, "%s: %s\n", method, reply.errorMessage().toUtf8().constData());
  return reply;
}

int Main(int argc, char** argv) {
  const std::string program =
      std::filesystem::absolute(argc > 1 ? argv[1] : VOCILEX_STAGE_DIR "/VocilexTstSrv").string();
  // VOCILEX_COST_DISPLAY=0: the server is started without a display (no editor can open).
  const bool withDisplay =
      std::getenv("VOCILEX_COST_DISPLAY") == nullptr || std::string(std::getenv("VOCILEX_COST_DISPLAY")) != "0";
  testing::XvfbDisplay display;
  if (display.Name().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  testing::TempFolder home;
  std::ofstream(home.File("config.ini")) << "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n";
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || e2e::RunProgram(program, {"/RegServer"}, home.Path()) != 0 ||
      !e2e::SetActivationVariable(bus, QStringLiteral("VOCILEX_HOME"), QString::fromStdString(home.Path())) ||
      !e2e::SetActivationVariable(bus, QStringLiteral("DISPLAY"),
                                  withDisplay ? QString::fromStdString(display.Name()) : QString())) {
    std::fprintf(stderr, "cannot register %s on the session bus\n", program.c_str());
    return 1;
  }
  // The effect editor's window, which owns the plug-in's editor.
  QWidget owner;
  owner.setWindowTitle(QStringLiteral("Effect editor"));
  owner.resize(400, 300);
  owner.show();
  Run(300);

  const std::vector<pid_t> server = e2e::SoundServerPids();
  const int seconds = Seconds();
  const int states = withDisplay ? 6 : 5;
  std::thread voice([&] { e2e::PlayTone("test_microphone_feed", 180, 0.3, (states * (seconds + 2) + 5) * 1000); });
  Run(2000);
  Measure("voice", 0, server);  // the sound server with the voice alone

  // As the GUI starts it: by name, then the stream.
  QDBusMessage start =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("StartServiceByName"));
  start.setArguments({QString::fromLatin1(kTestServerBusName), 0u});
  bus.call(start, QDBus::Block, 20000);
  const QDBusReply<uint> reply = bus.interface()->servicePid(QLatin1String(kTestServerBusName));
  const int pid = reply.isValid() ? static_cast<int>(reply.value()) : 0;
  if (pid <= 0 || Call(bus, "StreamInit").type() != QDBusMessage::ReplyMessage) {
    std::fprintf(stderr, "the test server did not start; see %s\n", home.File("vcx_tstsrv.log").c_str());
    voice.join();
    return 1;
  }
  const QVariant effect = QVariant::fromValue(ushort{0});
  Run(2000);
  Measure("open", pid, server);
  Call(bus, "Start");
  Run(2000);
  Measure("silent", pid, server);
  Call(bus, "VeLoad", {effect, QStringLiteral(VST_LURVANE)});
  Run(2000);
  Measure("playing", pid, server);
  if (withDisplay) {
    Call(bus, "VeShowConfig", {effect, QVariant::fromValue(static_cast<uint>(owner.winId()))});
    Run(2000);
    Measure("editor", pid, server);
  }
  // As the effect editor closes: stop, then unload every kind.
  Call(bus, "Stop");
  for (ushort kind = 0; kind < 3; ++kind) Call(bus, "VeUnLoad", {QVariant::fromValue(kind)});
  Run(2000);
  Measure("closed", pid, server);

  Call(bus, "Kill");
  e2e::RunProgram(program, {"/UnregServer"}, home.Path());
  voice.join();
  return 0;
}

}  // namespace
}  // namespace vocilex

int main(int argc, char** argv) { return vocilex::Main(argc, argv); }

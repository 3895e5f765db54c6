// The voice service's cost: CPU time per second of audio and resident memory of a running
// VocilexServer, with no client, with one fixture effect, with Lurvane, and with a background
// sound and ten fun sounds playing. Beside it the sound server's own CPU time, and the same
// figures for two plain pass-throughs of the microphone to the virtual microphone: a
// module-loopback inside the sound server (measured first), and the plainest client doing
// the service's job, a recording pacat piped into a playing one at the service's delay (the
// "pipe" scenario, run between the service's scenarios so that a loaded machine weighs on
// both alike). "service + server" reads as a multiple of each (x_loopback, x_pipe: against
// the pipe run just before). Run it beside the private servers (either of them):
//   scripts/with-test-servers.sh [--pipewire] build/bench/service_bench
// VOCILEX_BENCH_SECONDS sets the seconds of audio per scenario (30), VOCILEX_BENCH_SERVER
// another VocilexServer program (to compare two builds in one session).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "audio/base/testing/temp_folder.h"
#include "platform/pulse/pulse_devices.h"
#include "platform/pulse/virtual_card.h"
#include "service/dbus/bus_names.h"
#include "service/dbus/testing/bus_test_support.h"
#include "service/e2e/service_fixture.h"
#include "service/e2e/sound_server_pids.h"

namespace vocilex::e2e {
namespace {

using namespace std::chrono_literals;

enum Scenario { kNoEffect, kFixtureEffect, kSounds, kLurvane, kPipe };

// CPU time (user + system) of a process in milliseconds.
double ProcessCpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
  }
  return 0;
}

double ServerCpuMs(const std::vector<pid_t>& pids) {
  double total = 0;
  for (pid_t pid : pids) total += ProcessCpuMs(pid);
  return total;
}

// CPU ms per audio second of the sound server passing the microphone through, measured
// first; the service's figures are given as multiples of it.
double g_loopbackCpuMsPerSecond = 0;

int BenchSeconds() {
  const char* text = std::getenv("VOCILEX_BENCH_SECONDS");
  const int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 30;
}

// Service + server CPU ms per audio second of the last pipe scenario.
double g_pipeCpuMsPerSecond = 0;

// Plays a tone into the microphone for the scenario's seconds and measures the CPU the given
// processes and the sound server spend meanwhile.
void MeasureVoice(benchmark::State& state, const std::vector<pid_t>& clients) {
  const std::vector<pid_t> server = SoundServerPids();
  for (auto _ : state) {
    const int seconds = BenchSeconds();
    std::thread voice([seconds] { PlayTone("test_microphone_feed", 440, 0.3, seconds * 1000); });
    double cpuBefore = 0;
    for (pid_t pid : clients) cpuBefore += ProcessCpuMs(pid);
    const double serverBefore = ServerCpuMs(server);
    const auto start = std::chrono::steady_clock::now();
    voice.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    double cpuAfter = 0;
    for (pid_t pid : clients) cpuAfter += ProcessCpuMs(pid);
    const double clientCpu = (cpuAfter - cpuBefore) / elapsed;
    const double serverCpu = (ServerCpuMs(server) - serverBefore) / elapsed;
    state.counters["cpu_ms_per_audio_s"] = clientCpu;
    state.counters["server_cpu_ms_per_audio_s"] = serverCpu;
    if (g_loopbackCpuMsPerSecond > 0) state.counters["x_loopback"] = (clientCpu + serverCpu) / g_loopbackCpuMsPerSecond;
    if (static_cast<Scenario>(state.range(0)) == kPipe) {
      g_pipeCpuMsPerSecond = clientCpu + serverCpu;
    } else if (g_pipeCpuMsPerSecond > 0) {
      state.counters["x_pipe"] = (clientCpu + serverCpu) / g_pipeCpuMsPerSecond;
    }
    if (!clients.empty()) state.counters["resident_kb"] = ResidentKb(clients.front());
  }
}

// The children of a process (the two pacat of the pipe's shell).
std::vector<pid_t> ChildPids(pid_t parent) {
  std::vector<pid_t> children;
  std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  pid_t child = 0;
  while (list >> child) children.push_back(child);
  return children;
}

// The microphone to the virtual microphone by two plain clients: recorded in blocks of the
// service's length, played with the service's delay (one block + the ring minimum).
void RunPipe(benchmark::State& state) {
  if (!pulse::EnsureVirtualCard()) {
    state.SkipWithError("no virtual card");
    return;
  }
  const std::string format = "--raw --format=s16le --rate=44100 --channels=1";
  const std::string command = "pacat --record -d test_microphone " + format +
                              " --latency-msec=20 | pacat --playback -d " + pulse::kVirtualMicrophoneSink + " " +
                              format + " --latency-msec=60";
  const pid_t shell = StartServerProgram({"-c", command}, "", {}, "/bin/sh");
  if (shell == 0) {
    state.SkipWithError("cannot start the pipe");
    return;
  }
  std::vector<pid_t> clients;
  testing::WaitUntil(
      [&] {
        clients = ChildPids(shell);
        return clients.size() >= 2;
      },
      5000);
  std::this_thread::sleep_for(1s);  // settled
  MeasureVoice(state, clients);
  ::kill(shell, SIGTERM);
  for (pid_t pid : clients) ::kill(pid, SIGTERM);
  ::waitpid(shell, nullptr, 0);
}

void BM_Loopback(benchmark::State& state) {
  const std::vector<pid_t> server = SoundServerPids();
  const uint32_t sink = pulse::LoadPulseModule(
      "module-null-sink", "sink_name=bench_loopback sink_properties=\"device.description='Bench Loopback'\"");
  const uint32_t loopback = pulse::LoadPulseModule("module-loopback", "source=test_microphone sink=bench_loopback");
  if (server.empty() || sink == PA_INVALID_INDEX || loopback == PA_INVALID_INDEX) {
    state.SkipWithError("no sound server or no module-loopback");
  } else {
    std::this_thread::sleep_for(1s);  // settled
    for (auto _ : state) {
      std::thread voice([] { PlayTone("test_microphone_feed", 440, 0.3, BenchSeconds() * 1000); });
      const double cpuBefore = ServerCpuMs(server);
      const auto start = std::chrono::steady_clock::now();
      voice.join();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.SetIterationTime(seconds);
      g_loopbackCpuMsPerSecond = (ServerCpuMs(server) - cpuBefore) / seconds;
      state.counters["server_cpu_ms_per_audio_s"] = g_loopbackCpuMsPerSecond;
    }
  }
  if (loopback != PA_INVALID_INDEX) pulse::UnloadPulseModule(loopback);
  if (sink != PA_INVALID_INDEX) pulse::UnloadPulseModule(sink);
}
BENCHMARK(BM_Loopback)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

QDBusMessage Call(const QDBusConnection& bus, const char* method, const QVariantList& arguments = {}) {
  return testing::CallControl(bus, QLatin1String(kServerBusName), QLatin1String(method), arguments);
}

void BM_Service(benchmark::State& state) {
  const auto scenario = static_cast<Scenario>(state.range(0));
  if (scenario == kPipe) {
    RunPipe(state);
    return;
  }
  testing::TempFolder home;
  std::filesystem::create_directories(home.File("Effects"));
  std::filesystem::create_directories(home.File("backsounds"));
  std::filesystem::create_directories(home.File("emoticsounds"));
  std::filesystem::copy_file(VST_GAIN_FIXTURE, home.File("Effects/Gain.so"));
  std::filesystem::copy_file(VST_LURVANE, home.File("Effects/Lurvane.so"));
  std::ofstream(home.File("config.ini")) << "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n"
                                         << "[effects]\neff_0=" << (scenario == kLurvane ? "Octave" : "Half") << "\n";
  std::ofstream(home.File("voiceeffects.ini"))
      << "[sys]\nnumEffects=2\n[veff_0]\nname=Half\n[veff_0_effect]\nvst=Gain\nnumParams=1\nparam_0=0.25\n"
      << "[veff_1]\nname=Octave\n[veff_1_effect]\nvst=Lurvane\nnumParams=0\n";
  for (int i = 0; i < 3; ++i)
    WriteToneWav(home.File("backsounds/b" + std::to_string(i) + ".wav"), 300 + 100 * i, 0.2, 30000);
  for (int i = 0; i < 10; ++i)
    WriteToneWav(home.File("emoticsounds/f" + std::to_string(i) + ".wav"), 500 + 50 * i, 0.05, 30000);

  const char* other = std::getenv("VOCILEX_BENCH_SERVER");
  const std::string program = other ? other : std::string(VOCILEX_STAGE_DIR) + "/VocilexServer";
  const pid_t service = StartServerProgram({}, home.Path(), {}, program);
  if (service == 0) {
    state.SkipWithError("cannot start VocilexServer");
    return;
  }
  QDBusConnection bus = testing::OpenBusConnection();
  testing::WaitUntil([&] { return bus.interface()->isServiceRegistered(QLatin1String(kServerBusName)).value(); },
                     10000);

  if (scenario != kNoEffect) Call(bus, "CliStart");
  if (scenario == kFixtureEffect || scenario == kLurvane) Call(bus, "EffectSetActive", {0});
  if (scenario == kSounds) {
    for (unsigned i = 0; i < 3; ++i) Call(bus, "BackSelect", {i, QStringLiteral("b%1.wav").arg(i)});
    Call(bus, "BackSetActive", {0});
    for (unsigned i = 0; i < 10; ++i) {
      Call(bus, "EmoticSelect", {i, QStringLiteral("f%1.wav").arg(i)});
      Call(bus, "EmoticPlay", {i});
    }
  }

  std::this_thread::sleep_for(1s);  // settled
  MeasureVoice(state, {service});

  ::kill(service, SIGTERM);
  ::waitpid(service, nullptr, 0);
  testing::CloseBusConnection(bus);
}
BENCHMARK(BM_Service)
    // 0 no client, 1 fixture effect, 2 background + ten fun sounds, 3 Lurvane, 4 the pipe
    ->ArgName("scenario")
    ->Arg(kPipe)
    ->Arg(kNoEffect)
    ->Arg(kPipe)
    ->Arg(kLurvane)
    ->Arg(kPipe)
    ->Arg(kFixtureEffect)
    ->Arg(kSounds)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vocilex::e2e

BENCHMARK_MAIN();

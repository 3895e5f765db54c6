// The voice service's cost: CPU time per second of audio and resident memory of a running
// VocilexServer, with no client, with one fixture effect, with Lurvane, and with a background
// sound and ten fun sounds playing. Beside it the sound server's own CPU time, and the same
// figures for the sound server passing the microphone through a module-loopback instead of
// the service (measured first), so that "service + server" reads as a multiple of a plain
// pass-through. Run it beside the private servers (either of them):
//   scripts/with-test-servers.sh [--pipewire] build/bench/service_bench
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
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
#include "service/dbus/bus_names.h"
#include "service/dbus/testing/bus_test_support.h"
#include "service/e2e/service_fixture.h"

extern char** environ;

namespace vocilex::e2e {
namespace {

using namespace std::chrono_literals;

enum Scenario { kNoEffect, kFixtureEffect, kSounds, kLurvane };

// The processes of the sound server this program talks to: those of the same runtime folder.
std::vector<pid_t> SoundServerPids() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string wanted = std::string("XDG_RUNTIME_DIR=") + (runtime ? runtime : "");
  std::vector<pid_t> pids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (command != "pulseaudio" && command != "pipewire" && command != "pipewire-pulse" && command != "wireplumber") {
      continue;
    }
    std::ifstream environment(entry.path() / "environ", std::ios::binary);
    std::string variable;
    while (std::getline(environment, variable, '\0')) {
      if (variable == wanted) {
        pids.push_back(static_cast<pid_t>(std::stoi(name)));
        break;
      }
    }
  }
  return pids;
}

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

constexpr int kSeconds = 5;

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
      std::thread voice([] { PlayTone("test_microphone_feed", 440, 0.3, kSeconds * 1000); });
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

  std::string program = std::string(VOCILEX_STAGE_DIR) + "/VocilexServer";
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  environment.push_back("VOCILEX_HOME=" + home.Path());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {program.data(), nullptr};
  pid_t service = 0;
  if (posix_spawn(&service, argv[0], nullptr, nullptr, argv, envp.data()) != 0) {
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

  const std::vector<pid_t> server = SoundServerPids();
  std::this_thread::sleep_for(1s);  // settled
  for (auto _ : state) {
    std::thread voice([] { PlayTone("test_microphone_feed", 440, 0.3, kSeconds * 1000); });
    const double cpuBefore = ProcessCpuMs(service);
    const double serverBefore = ServerCpuMs(server);
    const auto start = std::chrono::steady_clock::now();
    voice.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    const double serviceCpu = (ProcessCpuMs(service) - cpuBefore) / seconds;
    const double serverCpu = (ServerCpuMs(server) - serverBefore) / seconds;
    state.counters["cpu_ms_per_audio_s"] = serviceCpu;
    state.counters["server_cpu_ms_per_audio_s"] = serverCpu;
    if (g_loopbackCpuMsPerSecond > 0)
      state.counters["x_loopback"] = (serviceCpu + serverCpu) / g_loopbackCpuMsPerSecond;
    state.counters["resident_kb"] = ResidentKb(service);
  }

  ::kill(service, SIGTERM);
  ::waitpid(service, nullptr, 0);
  testing::CloseBusConnection(bus);
}
BENCHMARK(BM_Service)
    ->ArgName("scenario")  // 0 no client, 1 fixture effect, 2 background + ten fun sounds, 3 Lurvane
    ->Arg(kNoEffect)
    ->Arg(kFixtureEffect)
    ->Arg(kSounds)
    ->Arg(kLurvane)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vocilex::e2e

BENCHMARK_MAIN();

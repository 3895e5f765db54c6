// The voice service's cost: CPU time per second of audio and resident memory of a running
// VocilexServer, with no effect, with one fixture effect, and with a background sound and ten
// fun sounds playing. Run it beside the private servers:
//   scripts/with-test-servers.sh build/bench/service_bench
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <benchmark/benchmark.h>

#include "audio/base/testing/temp_folder.h"
#include "service/dbus/bus_names.h"
#include "service/dbus/testing/bus_test_support.h"
#include "service/e2e/service_fixture.h"

extern char** environ;

namespace vocilex::e2e {
namespace {

using namespace std::chrono_literals;

enum Scenario { kNoEffect, kFixtureEffect, kSounds };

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
  std::ofstream(home.File("config.ini")) << "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n"
                                         << "[effects]\neff_0=Half\n";
  std::ofstream(home.File("voiceeffects.ini"))
      << "[sys]\nnumEffects=1\n[veff_0]\nname=Half\n[veff_0_effect]\nvst=Gain\nnumParams=1\nparam_0=0.25\n";
  for (int i = 0; i < 3; ++i) WriteToneWav(home.File("backsounds/b" + std::to_string(i) + ".wav"), 300 + 100 * i, 0.2, 30000);
  for (int i = 0; i < 10; ++i) WriteToneWav(home.File("emoticsounds/f" + std::to_string(i) + ".wav"), 500 + 50 * i, 0.05, 30000);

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
  if (scenario == kFixtureEffect) Call(bus, "EffectSetActive", {0});
  if (scenario == kSounds) {
    for (unsigned i = 0; i < 3; ++i) Call(bus, "BackSelect", {i, QStringLiteral("b%1.wav").arg(i)});
    Call(bus, "BackSetActive", {0});
    for (unsigned i = 0; i < 10; ++i) {
      Call(bus, "EmoticSelect", {i, QStringLiteral("f%1.wav").arg(i)});
      Call(bus, "EmoticPlay", {i});
    }
  }

  constexpr int kSeconds = 5;
  for (auto _ : state) {
    std::thread voice([] { PlayTone("test_microphone_feed", 440, 0.3, kSeconds * 1000); });
    const double cpuBefore = ProcessCpuMs(service);
    const auto start = std::chrono::steady_clock::now();
    voice.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["cpu_ms_per_audio_s"] = (ProcessCpuMs(service) - cpuBefore) / seconds;
    state.counters["resident_kb"] = ResidentKb(service);
  }

  ::kill(service, SIGTERM);
  ::waitpid(service, nullptr, 0);
  testing::CloseBusConnection(bus);
}
BENCHMARK(BM_Service)
    ->ArgName("scenario")  // 0 no effect, 1 fixture effect, 2 background + ten fun sounds
    ->Arg(kNoEffect)
    ->Arg(kFixtureEffect)
    ->Arg(kSounds)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vocilex::e2e

BENCHMARK_MAIN();

// A sound server of the test's own that goes away and comes back: every call fails with
// a clear error while it is gone, nothing hangs, the loss is counted once, and the next call
// after its return connects again.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/pulse/pulse_connection.h"
#include "platform/pulse/pulse_wave_driver.h"

extern char** environ;

namespace vocilex::pulse {
namespace {

using namespace std::chrono_literals;

class PrivateServer {
 public:
  explicit PrivateServer(std::string folder) : folder_(std::move(folder)) {
    std::ofstream(folder_ + "/server.pa") << "load-module module-native-protocol-unix socket=" << folder_
                                          << "/native\nload-module module-null-sink sink_name=restart_sink "
                                             "sink_properties=\"device.description='Restart Sink'\"\n";
  }
  ~PrivateServer() { Kill(); }

  bool Start() {
    const std::string config = folder_ + "/server.pa";
    const std::string log = "--log-target=file:" + folder_ + "/server.log";
    const char* argv[] = {
        "pulseaudio",        "-n",        "-F",   config.c_str(), "--daemonize=no", "--exit-idle-time=-1",
        "--use-pid-file=no", log.c_str(), nullptr};
    if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
    struct stat st;
    for (int i = 0; i < 200; ++i) {
      if (stat((folder_ + "/native").c_str(), &st) == 0) return true;
      std::this_thread::sleep_for(25ms);
    }
    return false;
  }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    unlink((folder_ + "/native").c_str());
  }

 private:
  std::string folder_;
  pid_t pid_ = 0;
};

bool HasRestartSink() {
  std::vector<wave::WaveDeviceInfo> devices;
  int defaultIndex;
  if (PulseWaveDriver::Instance().ListDevices(wave::Direction::Output, devices, defaultIndex) != wave::kWaveOk) {
    return false;
  }
  for (const auto& d : devices) {
    if (d.name == "Restart Sink") return true;
  }
  return false;
}

// Runs in a process of its own (the connection is per process), talking only to its server.
int RestartScenario() {
  char pattern[] = "/tmp/vocilex-restart.XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (!folder) return 10;
  setenv("PULSE_RUNTIME_PATH", folder, 1);
  // The shared test server holds the sound server's name on the session bus: keep this
  // one off that bus.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", folder, 1);
  setenv("PULSE_SERVER", (std::string("unix:") + folder + "/native").c_str(), 1);
  PrivateServer server(folder);
  if (!server.Start()) return 11;
  if (!HasRestartSink()) return 12;
  PulseConnection& connection = PulseConnection::Instance();
  const uint64_t losses = connection.Losses();

  wave::WaveEvent event;
  std::unique_ptr<wave::WaveStream> stream;
  if (PulseWaveDriver::Instance().Open(wave::Direction::Output, 0, {44100, 1, 16, 1764}, {&event, nullptr}, stream) !=
      wave::kWaveOk) {
    return 13;
  }
  std::vector<char> memory(1764);
  wave::WaveHeader header;
  header.data = memory.data();
  header.bufferLength = 1764;
  stream->Prepare(&header);

  server.Kill();
  const auto start = std::chrono::steady_clock::now();
  wave::WaveResult result = wave::kWaveOk;
  // Up to 10 s each: how soon the loss shows depends on how busy the machine is.
  for (int i = 0; i < 2000 && result != wave::kWaveNoDriver; ++i) {
    if (!header.IsInQueue()) result = stream->Write(&header);
    std::this_thread::sleep_for(5ms);
  }
  if (result != wave::kWaveNoDriver) return 14;
  for (int i = 0; i < 2000 && connection.Losses() == losses; ++i) std::this_thread::sleep_for(5ms);
  if (connection.Losses() != losses + 1) return 21;  // the lost connection is counted once
  if (HasRestartSink()) return 15;
  if (connection.Losses() != losses + 1) return 22;  // connect attempts while it is gone are no losses
  stream->Reset();
  if (stream->Close() != wave::kWaveOk) return 16;
  if (std::chrono::steady_clock::now() - start > 10s) return 17;

  if (!server.Start()) return 18;
  if (!HasRestartSink()) return 19;
  std::unique_ptr<wave::WaveStream> reopened;
  if (PulseWaveDriver::Instance().Open(wave::Direction::Output, 0, {44100, 1, 16, 1764}, {&event, nullptr}, reopened) !=
      wave::kWaveOk) {
    return 20;
  }
  reopened->Close();
  if (connection.Losses() != losses + 1) return 23;
  return 0;
}

TEST(PulseServerRestart, CallsFailCleanlyWhileTheServerIsGoneAndReconnectAfterwards) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RestartScenario()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vocilex::pulse

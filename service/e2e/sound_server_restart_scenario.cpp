// The sound-server restart scenario, a helper program of the end-to-end tests: it ends the sound
// server under everything else, so SoundServerRestartTest runs it beside a private bus and sound
// server of its own (scripts/with-test-servers.sh). Not a test of its own.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QDBusMessage>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "service/e2e/service_fixture.h"

extern char** environ;

namespace vocilex::e2e {
namespace {

using namespace std::chrono_literals;

// Ends the sound server that scripts/with-test-servers.sh started. PipeWire's pulse server
// refuses "pactl exit": it is ended through its pid file.
bool EndTestSoundServer() {
  if (!UnderPipeWire()) return RunCommand({"pactl", "exit"}) == 0;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  int pid = 0;
  if (!runtime || !(std::ifstream(std::string(runtime) + "/pulse/pid") >> pid) || pid <= 0) return false;
  return ::kill(pid, SIGTERM) == 0;
}

// Starts a sound server laid out as scripts/with-test-servers.sh lays out its own (under
// PipeWire only its pulse server, which owns the test devices); its pid.
pid_t StartTestSoundServer(const std::string& folder) {
  const std::string script = folder + "/default.pa";
  std::ofstream(script) << "load-module module-native-protocol-unix\nload-module module-always-sink\n";
  std::vector<std::string> words = {"pulseaudio",
                                    "-n",
                                    "-F",
                                    script,
                                    "--daemonize=no",
                                    "--exit-idle-time=-1",
                                    "--use-pid-file=no",
                                    "--log-target=file:" + folder + "/pulse.log"};
  if (UnderPipeWire()) words = {"pipewire-pulse"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t server = 0;
  if (posix_spawnp(&server, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  Eventually(SoundServerAnswers, 15s);
  RunCommand({"pactl", "load-module", "module-null-sink", "sink_name=test_speaker",
              "sink_properties=\"device.description='Test Speaker'\""});
  RunCommand({"pactl", "load-module", "module-null-sink", "sink_name=test_microphone_feed",
              "sink_properties=\"device.description='Test Microphone Feed'\""});
  RunCommand({"pactl", "load-module", "module-remap-source", "source_name=test_microphone",
              "master=test_microphone_feed.monitor", "source_properties=\"device.description='Test Microphone'\""});
  RunCommand({"pactl", "set-default-sink", "test_speaker"});
  RunCommand({"pactl", "set-default-source", "test_microphone"});
  return server;
}

TEST_F(ServiceTest, TheVoiceFlowsAgainAfterTheSoundServerRestarts) {
  ASSERT_EQ(Call(QStringLiteral("IsOpen")).type(), QDBusMessage::ReplyMessage);
  const int service = ServicePid();
  ASSERT_NEAR(VoiceGain(0.3), 1.0, 0.2);

  ASSERT_TRUE(EndTestSoundServer());
  Eventually([] { return !SoundServerAnswers(); }, 2500ms);
  const pid_t server = StartTestSoundServer(home_.Path());
  ASSERT_GT(server, 0);

  // The service notices the silent microphone within about a second, then restarts once the
  // server lists devices again; until its card is back there is nothing to record from.
  bool flowing = false;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (!flowing && std::chrono::steady_clock::now() < deadline) {
    if (!VirtualMicrophoneListed()) {
      std::this_thread::sleep_for(200ms);
      continue;
    }
    flowing = std::abs(VoiceGain(0.3) - 1.0) < 0.2;
  }
  EXPECT_TRUE(flowing) << Log();
  EXPECT_EQ(ServicePid(), service);
  EXPECT_NE(Log().find("restarting driver OK"), std::string::npos);

  EXPECT_TRUE(StopService());
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
}

}  // namespace
}  // namespace vocilex::e2e

// VoiceServer against the private sound server: a tone spoken into the test microphone
// reaches the virtual card's recording device, unchanged without a client and through the
// active voice effect once a client is connected.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/config/ini_config.h"
#include "plugins/support/testing/signal_measure.h"
#include "service/server/memory_server_bus.h"
#include "service/server/voice_server.h"

extern char** environ;

namespace vocilex {
namespace {

const std::string kGainPlugin = std::string(VOCILEX_BINARY_DIR) + "/audio/vst/fixtures/vst_fixture_gain.so";
constexpr double kToneHz = 440.0;

class SoundServerVoiceServer : public VoiceServer {
 public:
  using VoiceServer::VoiceServer;
  ~SoundServerVoiceServer() override { ServerStop(); }

 protected:
  void EndProcess(int) override {}
};

// A pulse client program whose standard input or output is a file.
class Client {
 public:
  Client(std::vector<std::string> args, const std::string& file, bool output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
      posix_spawn_file_actions_addopen(&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
      posix_spawn_file_actions_addopen(&actions, 0, file.c_str(), O_RDONLY, 0);
    }
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Client() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

std::vector<int16_t> ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end) {
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

// The tone's frequency from its spectral peak. Unlike counting zero crossings, it is not moved
// by a piece the recording client itself lost (PipeWire drops pieces of a plain recording now
// and then): the tone still stands out where it is.
double StrongestHz(const std::vector<int16_t>& samples, size_t begin, size_t end) {
  const std::vector<float> levels(samples.begin() + static_cast<std::ptrdiff_t>(begin),
                                  samples.begin() + static_cast<std::ptrdiff_t>(end));
  return plugintest::PeakFrequency(levels, 100.0, 1000.0, 44100.0);
}

class VoiceServerSoundTest : public ::testing::Test {
 protected:
  VoiceServerSoundTest() {
    LoadResStrings();
    InitDataFolders(folder.Path());
    std::filesystem::copy_file(kGainPlugin, folder.File("Effects/gain.so"));
    // Four seconds of a 440 Hz tone at a quarter of full scale.
    std::vector<int16_t> tone(44100 * 4);
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<int16_t>(8192 * std::sin(2 * M_PI * kToneHz * i / 44100.0));
    std::ofstream(folder.File("tone.raw"), std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size() * 2));
  }

  // What "Vocilex Microphone" records while the tone is spoken into the test microphone.
  std::vector<int16_t> Capture(const std::string& name) {
    const std::string raw = folder.File(name);
    {
      Client recorder({"pacat", "-r", "--raw", "--format=s16le", "--rate=44100", "--channels=1", "--latency-msec=20",
                       "-d", "vocilex_microphone_input"},
                      raw, true);
      Client speaker({"pacat", "-p", "--raw", "--format=s16le", "--rate=44100", "--channels=1", "--latency-msec=20",
                      "-d", "test_microphone_feed"},
                     folder.File("tone.raw"), false);
      EXPECT_TRUE(recorder.Started() && speaker.Started());
      std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    }
    return ReadRaw(raw);
  }

  ::vocilex::testing::TempFolder folder;
  MemoryServerBus bus;
};

TEST_F(VoiceServerSoundTest, TheToneReachesTheVirtualMicrophoneAndTheEffectAppliesWithAClient) {
  IniConfig config;
  config.input = "Test Microphone";
  config.monitor = "Test Speaker";
  VoiceEffectInfo robot;
  robot.name = "Robot";
  robot.effect.vst = "gain";
  robot.effect.params = {{0.25f, ""}};  // half the level
  config.voiceEffects.push_back(robot);
  config.effectNames[0] = "Robot";
  config.activeEffect = 0;
  ASSERT_TRUE(config.Save());

  SoundServerVoiceServer server(bus);
  ASSERT_EQ(server.ServerRun(), kServerOk);
  EXPECT_EQ(server.SrvGetErrors(), std::vector<std::string>());

  const auto plain = Capture("plain.raw");
  // 0.8 s clear of the start and end of both clients (the recorder gets about half of the
  // wall time: it starts late and loses what it buffered when it is ended).
  const size_t begin = 44100 / 5, end = begin + 44100 * 4 / 5;
  ASSERT_GE(plain.size(), end);
  EXPECT_NEAR(StrongestHz(plain, begin, end), kToneHz, 2.0);
  const double plainLevel = Rms(plain, begin, end);
  // Not attenuated. PipeWire's channel mixing between the test devices may raise the level of
  // the whole road by 6 dB, so only the lower bound is the pipeline's.
  EXPECT_GT(plainLevel, 0.9 * 8192 / std::sqrt(2.0)) << "unchanged without a client";

  server.CliStart();
  const auto changed = Capture("changed.raw");
  ASSERT_GE(changed.size(), end);
  EXPECT_NEAR(StrongestHz(changed, begin, end), kToneHz, 2.0);
  EXPECT_NEAR(Rms(changed, begin, end) / plainLevel, 0.5, 0.08) << "the fixture halves the voice";
}

}  // namespace
}  // namespace vocilex

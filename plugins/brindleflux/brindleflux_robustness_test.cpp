// Hostile use: full-scale noise under random parameters, programs, MIDI and chunks, broken
// wave files, and replacements of the sources while another thread processes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "plugins/brindleflux/test_support/direct_host.h"
#include "plugins/brindleflux/test_support/effect_fixture.h"
#include "plugins/brindleflux/test_support/wave_fixture.h"
#include "plugins/support/testing/signal_measure.h"

namespace brindleflux {
namespace {

using plugintest::ProcessStereoInBlocks;
using vocilex::vsttest::PluginHarness;

// Loudest output we accept: a few carriers and modulators of up to 1.5 each, through a filter
// that gains a few dB.
constexpr float kOutputBound = 64;

TEST(BrindlefluxRobustness, NoiseUnderRandomSettingsStaysFiniteAndBounded) {
  auto plugin = plugintest::StartPlugin(test::kPluginPath);
  plugintest::TempFolder folder;
  // One good file and broken ones: no block alignment, a data size far beyond the file, an
  // 8-bit stereo file cut in the middle of a frame.
  std::vector<std::string> waves = {test::WriteSineWave(folder.path() / "w.wav", 300, 5000)};
  test::WaveHeader no_align, oversized, cut;
  no_align.block_align = 0;
  oversized.data_size = 0x7FFFFFFF;
  cut.channels = 2;
  cut.bits = 8;
  cut.block_align = 2;
  int n = 0;
  for (const test::WaveHeader& h : {no_align, oversized, cut}) {
    waves.push_back((folder.path() / ("bad" + std::to_string(n++) + ".wav")).string());
    test::WriteWave(waves.back(), h, {1, 2, 3, 4, 5, 6, 7});
  }
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> unit(0, 1), noise(-1, 1);
  const float odd_values[] = {NAN, INFINITY, -INFINITY, -3, 7, 0.5f, 0.33f, 0.66f};

  for (int round = 0; round < 4000; ++round) {
    switch (random() % 8) {
      case 0:
      case 1:
      case 2:
        for (int k = 0; k < 4; ++k) {
          const float value = random() % 5 == 0 ? odd_values[random() % 8] : unit(random);
          plugin->setParameter(static_cast<VstInt32>(random() % 33) - 1, value);
        }
        break;
      case 3: plugin->dispatch(effSetProgram, 0, static_cast<VstIntPtr>(random() % 6)); break;
      case 4:
        plugin->sendMidi({PluginHarness::midi(static_cast<int>(0x80 + random() % 0x70),
                                              static_cast<int>(random() % 256), static_cast<int>(random() % 256))});
        break;
      case 5: {
        // Random bytes of the right sizes: odd floats and texts without an end.
        std::vector<unsigned char> chunk(random() % 2 ? 212 : 1272);
        for (unsigned char& b : chunk) b = static_cast<unsigned char>(random());
        test::SetChunk(*plugin, chunk.data(), chunk.size(), chunk.size() == 212);
        break;
      }
      case 6: test::LoadWaveThroughChunk(*plugin, waves[random() % waves.size()]); break;
      default:
        plugin->suspend();
        plugin->resume();
        break;
    }
    std::vector<float> left(256), right(256);
    for (size_t i = 0; i < left.size(); ++i) {
      left[i] = noise(random);
      right[i] = noise(random);
    }
    const plugintest::StereoOutput out = ProcessStereoInBlocks(*plugin, left, right, 256);
    ASSERT_TRUE(plugintest::FiniteWithin(out.left, kOutputBound)) << "round " << round;
    ASSERT_TRUE(plugintest::FiniteWithin(out.right, kOutputBound)) << "round " << round;
  }
}

// Samples that are not finite or far beyond full scale, in every program and oscillator shape:
// once the input is sound again, so is the output (no filter or phase is left poisoned).
TEST(BrindlefluxRobustness, WildInputDoesNotPoisonTheOutput) {
  for (int program = 0; program < kNumPrograms; ++program) {
    for (float shape : {0.0f, 0.3f, 0.6f, 1.0f}) {
      auto plugin = plugintest::StartPlugin(test::kPluginPath);
      plugin->dispatch(effSetProgram, 0, program);
      plugin->setParameter(kOscType, shape);
      std::vector<float> wild = plugintest::Sine(500, 1.0, 1024);
      wild[10] = NAN;
      wild[20] = INFINITY;
      wild[30] = -3e38f;
      for (size_t i = 40; i < 60; ++i) wild[i] = 1e30f;
      ProcessStereoInBlocks(*plugin, wild, wild);
      const std::vector<float> sound = plugintest::Sine(500, 1.0, 44100);
      const plugintest::StereoOutput out = ProcessStereoInBlocks(*plugin, sound, sound);
      const std::vector<float> tail(out.left.begin() + 22050, out.left.end());
      EXPECT_TRUE(plugintest::FiniteWithin(tail, kOutputBound)) << program << " " << shape;
      EXPECT_TRUE(
          plugintest::FiniteWithin(std::vector<float>(out.right.begin() + 22050, out.right.end()), kOutputBound))
          << program << " " << shape;
      EXPECT_GT(plugintest::Rms(tail), 0.01) << program << " " << shape;
    }
  }
}

// Program changes, chunks, reloads and resumes replace the wave source, the oscillator and the
// pitch shifters; processing on another thread keeps going without a silent block.
TEST(BrindlefluxRobustness, SourcesAreReplacedWhileAudioRuns) {
  test::DirectHost host(test::kPluginPath);
  ASSERT_NE(host.effect(), nullptr);
  host.Start(256);
  AEffect* e = host.effect();
  auto& effect = *static_cast<BrindlefluxEffect*>(static_cast<AudioEffect*>(e->object));
  plugintest::TempFolder folder;
  const std::string a = test::WriteSineWave(folder.path() / "a.wav", 441, 20000);
  const std::string b = test::WriteSineWave(folder.path() / "b.wav", 663, 30000);

  e->setParameter(e, kWaveListen, 1);
  e->setParameter(e, kNice, 0);
  e->setParameter(e, kInputSpeed, 0.3f);  // the shifters are in use too
  ASSERT_TRUE(effect.SetWaveFileName(a.c_str()));
  effect.setParameterAutomated(kWaveReloadRequest, 0);

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0}, quiet_blocks{0}, bad_blocks{0};
  std::thread audio([&] {
    std::vector<float> in_left(256, 0.1f), in_right(256, -0.1f), out_left(256), out_right(256);
    float* inputs[2] = {in_left.data(), in_right.data()};
    float* outputs[2] = {out_left.data(), out_right.data()};
    while (!stop.load()) {
      e->processReplacing(e, inputs, outputs, 256);
      if (!plugintest::FiniteWithin(out_left, kOutputBound)) ++bad_blocks;
      if (plugintest::Rms(out_left) < 0.1) ++quiet_blocks;
      ++blocks;
    }
  });

  BrindlefluxProgram program{};
  for (int round = 0; round < 300; ++round) {
    const std::string& path = round % 2 ? b : a;
    switch (round % 4) {
      case 0:
      case 1:
        effect.SetWaveFileName(path.c_str());
        effect.setParameterAutomated(kWaveReloadRequest, 0);
        break;
      case 2: {
        void* data = nullptr;
        host.Dispatch(effGetChunk, 1, 0, &data);
        std::memcpy(&program, data, sizeof program);
        std::strcpy(program.path, path.c_str());
        host.Dispatch(effSetChunk, 1, sizeof program, &program);
        break;
      }
      default:
        host.Dispatch(effMainsChanged, 0, 0);
        host.Dispatch(effMainsChanged, 0, 1);
        break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  while (blocks.load() < 400) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop = true;
  audio.join();
  EXPECT_EQ(bad_blocks.load(), 0);
  EXPECT_EQ(quiet_blocks.load(), 0) << "of " << blocks.load();
}

}  // namespace
}  // namespace brindleflux

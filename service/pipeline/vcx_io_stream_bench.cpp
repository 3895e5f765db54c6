// CPU cost of the service's block pipeline per second of audio (50 blocks of 20 ms), with a
// connected client: without an effect, with one fixture plug-in, and with three background
// sounds loaded (one playing) and ten fun sounds playing. Runs on the in-memory wave driver;
// the outputs "play" after every block so their rings never fill. The process's resident
// memory once everything is loaded is reported as a counter.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "audio/base/paths.h"
#include "audio/base/sample_buffer.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/codec/wav_writer.h"
#include "audio/engine/wave_driver_select.h"
#include "platform/wave/memory_wave_driver.h"
#include "service/pipeline/vcx_io_stream.h"

namespace vocilex {
namespace {

constexpr uint32_t kBlockSamples = 882;
constexpr int kBlocksPerSecond = 50;
const std::string kGainPlugin = std::string(VOCILEX_BINARY_DIR) + "/audio/vst/fixtures/vst_fixture_gain.so";

class BenchPipeline : public VcxIOStream {
 public:
  using VcxIOStream::ProcessBlock;
};

double ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

std::string SoundFile(const std::string& folder, const std::string& name, int16_t value) {
  std::vector<int16_t> samples(44100 * 10, value);
  SampleBuffer buffer;
  buffer.Allocate(static_cast<uint32_t>(samples.size()));
  buffer.Append(samples.data(), static_cast<uint32_t>(samples.size()));
  const std::string path = folder + name;
  ACSaveBufferToWav(buffer, path);
  return path;
}

enum Load { kPlain, kOneEffect, kSounds };

void PipelineSecond(benchmark::State& state) {
  const auto load = static_cast<Load>(state.range(0));
  const testing::TempFolder temp;
  const std::string folder = temp.Path();
  wave::MemoryWaveDriver driver;
  InstallWaveDriver(&driver);
  driver.AddDevice(wave::Direction::Input, "Test Microphone", "mic");
  driver.AddDevice(wave::Direction::Output, "Test Speaker", "speaker");
  driver.AddDevice(wave::Direction::Output, "Vocilex Microphone", "vmic");
  {
    BenchPipeline pipeline;
    pipeline.StartEngine();
    pipeline.SetStreamParams(16, 44100, 20, 10, 40, 60, false, false);
    pipeline.Restart(kStreamInput, 0);
    pipeline.Restart(kStreamVirtual, 1);
    pipeline.Restart(kStreamMonitor, 0);
    pipeline.clientConnected = true;
    pipeline.monitorOn = true;
    pipeline.SetMonitorVolume(80);
    if (load == kOneEffect) {
      pipeline.EffLoad(0, 0, kGainPlugin);
      pipeline.EffSetActive(0);
    }
    if (load == kSounds) {
      for (int slot = 0; slot < 3; ++slot)
        pipeline.BsLoad(slot, SoundFile(folder, "back" + std::to_string(slot) + ".wav", 100));
      pipeline.BsSetActive(0);
      for (int slot = 0; slot < 10; ++slot) {
        pipeline.EmsLoad(slot, SoundFile(folder, "fun" + std::to_string(slot) + ".wav", 50));
        pipeline.EmsPlay(slot);
      }
    }

    std::vector<int16_t> microphone(kBlockSamples);
    for (uint32_t i = 0; i < kBlockSamples; ++i) microphone[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
    std::vector<int16_t> block(kBlockSamples);
    PaBufferInfo info;
    info.type = kPaStreamInput;
    info.data = reinterpret_cast<char*>(block.data());
    info.size = info.bytesUsed = kBlockSamples * 2;
    const auto outputs = driver.Streams(wave::Direction::Output);
    // Measured before the loop: the memory driver keeps everything it "played".
    const double residentKiB = ResidentKiB();
    // The process's first block waits for the outputs to start; keep that out of the figures.
    block = microphone;
    pipeline.ProcessBlock(&info);

    for (auto _ : state) {
      for (int i = 0; i < kBlocksPerSecond; ++i) {
        block = microphone;
        pipeline.ProcessBlock(&info);
        state.PauseTiming();
        for (wave::MemoryWaveStream* output : outputs) {
          while (output->CompleteNext()) {
          }
        }
        if (load == kSounds && i == 0) {
          for (int slot = 0; slot < 10; ++slot) pipeline.EmsPlay(slot);
        }
        state.ResumeTiming();
      }
    }
    state.counters["resident_KiB"] = residentKiB;
    pipeline.StopEngine();
  }
  InstallWaveDriver(nullptr);
}

BENCHMARK(PipelineSecond)
    ->Arg(kPlain)
    ->Arg(kOneEffect)
    ->Arg(kSounds)
    ->ArgNames({"load"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vocilex

BENCHMARK_MAIN();

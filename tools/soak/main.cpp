// vocilex-soak: runs the engine's voice path (microphone -> ring control -> playback, at the
// service's default settings) for a while, optionally with every other core kept busy, and
// reports the playback underruns the sound server counted (each one a gap the listener hears
// as a click) and their rate per hour.
//
//   vocilex-soak [--seconds N] [--load] [--microphone NAME] [--output NAME] [--feed SINK]
//
// The defaults are the devices of scripts/with-test-servers.sh: a tone is played into the feed
// sink of the test microphone, so the engine has a voice to pass.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine/probe/loopback_engine.h"
#include "audio/engine/probe/tone_feeder.h"

namespace {

constexpr uint32_t kRate = 44100;

int Usage() {
  std::fprintf(stderr,
               "usage: vocilex-soak [--seconds N] [--load] [--microphone NAME] [--output NAME] [--feed SINK]\n");
  return 2;
}

// Busy threads on every core but one, at normal priority, as a loaded desktop has them.
class CpuLoad {
 public:
  void Start() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 1; i < cores; ++i) {
      threads_.emplace_back([this] {
        volatile double x = 1;
        while (!stop_.load(std::memory_order_relaxed)) x = std::sqrt(x + 1.0);
      });
    }
  }
  ~CpuLoad() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }
  size_t Threads() const { return threads_.size(); }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace

int main(int argc, char** argv) {
  unsigned long seconds = 60;
  bool load = false;
  std::string microphone = "Test Microphone", output = "Test Speaker", feed = "test_microphone_feed";
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--load") {
      load = true;
    } else if (i + 1 < argc && option == "--seconds") {
      char* end = nullptr;
      seconds = std::strtoul(argv[++i], &end, 10);
      if (!end || *end || seconds == 0 || seconds > 7 * 24 * 3600) return Usage();
    } else if (i + 1 < argc && option == "--microphone") {
      microphone = argv[++i];
    } else if (i + 1 < argc && option == "--output") {
      output = argv[++i];
    } else if (i + 1 < argc && option == "--feed") {
      feed = argv[++i];
    } else {
      return Usage();
    }
  }

  vocilex::probe::ToneFeeder voice;
  const bool fed = voice.Start(feed, kRate, 20, [](int16_t* samples, uint32_t count, uint64_t block) {
    for (uint32_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(block * count + i) / kRate;
      samples[i] = static_cast<int16_t>(9830 * std::sin(2 * M_PI * 440 * t));
    }
  });
  if (!fed)
    std::fprintf(stderr, "vocilex-soak: no tone into %s; the engine passes what the microphone has\n", feed.c_str());

  vocilex::probe::LoopbackEngine engine;
  vocilex::probe::LoopbackSettings settings;  // the service's defaults
  settings.microphone = microphone;
  settings.output = output;
  settings.maxBlocks = 1;
  if (const int error = engine.Start(settings); error != 0) {
    std::fprintf(stderr, "vocilex-soak: could not start the engine (error %d)\n", error);
    return 1;
  }
  // The first seconds fill the ring; the count runs from then on.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const uint32_t atStart = engine.Output().GetUnderflows();
  CpuLoad cpu;
  if (load) cpu.Start();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const uint32_t underruns = engine.Output().GetUnderflows() - atStart;
  engine.Stop();
  voice.Stop();

  std::printf("ran %.0f s at buffer %u ms x %u, ring %u..%u ms, %s\n", ran, settings.bufferMs, settings.bufferCount,
              settings.ringMinMs, settings.ringMaxMs,
              load ? ("with " + std::to_string(cpu.Threads()) + " busy threads").c_str() : "without load");
  std::printf("playback underruns: %u (%.1f per hour)\n", underruns, underruns * 3600.0 / ran);
  return 0;
}

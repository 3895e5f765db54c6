// Real-time factor of the plug-in (seconds of stereo audio processed per second of CPU) for
// each factory program and for the heaviest source, the band-limited oscillator.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "plugins/brindleflux/brindleflux_program.h"
#include "plugins/brindleflux/test_support/direct_host.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 44100;
const char* const kPlugin = VOCILEX_STAGE_DIR "/Effects/Brindleflux.so";

void Process(benchmark::State& state, int program, bool band_limited_oscillator) {
  brindleflux::test::DirectHost host(kPlugin);
  if (host.effect() == nullptr) {
    state.SkipWithError("cannot load the plug-in");
    return;
  }
  host.Start(kBlock);
  AEffect* e = host.effect();
  host.Dispatch(effSetProgram, 0, program);
  if (band_limited_oscillator) {
    e->setParameter(e, brindleflux::kOscListen, 1);
    e->setParameter(e, brindleflux::kOscType, 0.3f);
    e->setParameter(e, brindleflux::kOscNiceSaw, 1);
    e->setParameter(e, brindleflux::kOscFreq, 0.01f);  // 20 Hz: all 22 partials sound
  }
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-1, 1);
  std::vector<float> in_left(kBlock), in_right(kBlock), out_left(kBlock), out_right(kBlock);
  for (int i = 0; i < kBlock; ++i) {
    in_left[i] = noise(random);
    in_right[i] = noise(random);
  }
  float* inputs[2] = {in_left.data(), in_right.data()};
  float* outputs[2] = {out_left.data(), out_right.data()};
  for (auto _ : state) {
    e->processReplacing(e, inputs, outputs, kBlock);
    benchmark::DoNotOptimize(out_left.data());
    benchmark::ClobberMemory();
  }
  state.counters["realtime_factor"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void BM_FactoryProgram(benchmark::State& state) {
  Process(state, static_cast<int>(state.range(0)), false);
}
BENCHMARK(BM_FactoryProgram)->DenseRange(0, brindleflux::kNumPrograms - 1);

void BM_BandLimitedOscillator(benchmark::State& state) { Process(state, 0, true); }
BENCHMARK(BM_BandLimitedOscillator);

}  // namespace

BENCHMARK_MAIN();

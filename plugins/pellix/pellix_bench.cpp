// Real-time factor of the Pellix engine (seconds of audio per second of CPU) per factory
// program, in 512-frame stereo blocks as hosts run it, with the host's transport playing.
// Program 0 is what the plug-in loads; the others show which program costs most.
#include <benchmark/benchmark.h>

#include <vector>

#include "plugins/pellix/pellix_test_host.h"

namespace {

void BM_PellixProgram(benchmark::State& state) {
  constexpr int kBlock = 512;
  pellix::test::TestHost host;
  host.transport = std::make_unique<pellix::PellixTransport>(pellix::PellixTransport{true, true, 0.0, 120.0});
  host.engine->SetProgram(static_cast<int>(state.range(0)));
  std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
  unsigned seed = 1;
  for (int i = 0; i < kBlock; ++i) {
    seed = seed * 1664525u + 1013904223u;
    left[i] = right[i] = 0.5f * (static_cast<float>(seed >> 8) / float(1 << 23) - 1.0f);
  }
  const float* inputs[2] = {left.data(), right.data()};
  float* outputs[2] = {outLeft.data(), outRight.data()};
  for (auto _ : state) {
    host.engine->ProcessReplacing(inputs, outputs, kBlock);
    host.transport->quarterNotePosition += kBlock * 2.0 / 44100.0;
    benchmark::DoNotOptimize(outLeft.data());
  }
  state.counters["realtime_factor"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PellixProgram)->DenseRange(0, pellix::kProgramCount - 1);

}  // namespace

BENCHMARK_MAIN();

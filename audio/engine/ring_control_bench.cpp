// Cost of the per-block work on the audio thread: time stretching a 20 ms block
// (44100 Hz) of quiet and of loud audio, as ring control does before a write.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/engine/timestretch.h"

namespace {

std::vector<int16_t> Block(double amplitude) {
  std::vector<int16_t> block(2 * 882);
  for (int i = 0; i < 882; ++i) block[i] = static_cast<int16_t>(amplitude * std::sin(i * 0.17) + (i * 7919 % 61) - 30);
  return block;
}

void StretchBlock(benchmark::State& state) {
  const std::vector<int16_t> source = Block(static_cast<double>(state.range(0)));
  vocilex::Timestretch stretch;
  stretch.Init(8000, 1, 80, 160, 35280);
  std::vector<int16_t> block = source;
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), block.begin());
    int total = 0;
    for (int piece = 0; piece + 160 <= 882; piece += 160) {
      total += stretch.Process(block.data() + piece, 160, 1764, 900, 0, 0);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(StretchBlock)->Arg(100)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();

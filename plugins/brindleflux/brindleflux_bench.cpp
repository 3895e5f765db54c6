// Real-time factor of the plug-in (seconds of audio processed per second of CPU) for each
// factory program and for the heaviest source, the band-limited oscillator.
#include "plugins/brindleflux/brindleflux_program.h"
#include "plugins/support/testing/plugin_bench.h"

namespace {

void BM_FactoryProgram(benchmark::State& state) {
  plugintest::BenchmarkPlugin(state, "Brindleflux", plugintest::Settings(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_FactoryProgram)->DenseRange(0, brindleflux::kNumPrograms - 1);

void BM_BandLimitedOscillator(benchmark::State& state) {
  plugintest::BenchmarkPlugin(state, "Brindleflux",
                              plugintest::Settings(0, {{brindleflux::kOscListen, 1.0f},
                                                       {brindleflux::kOscType, 0.3f},
                                                       {brindleflux::kOscNiceSaw, 1.0f},
                                                       // 20 Hz: all 22 partials sound
                                                       {brindleflux::kOscFreq, 0.01f}}));
}
BENCHMARK(BM_BandLimitedOscillator);

}  // namespace

BENCHMARK_MAIN();

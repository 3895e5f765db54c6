// Real-time factor of DELAY with its default program and a moving LFO.
#include "plugins/fxtest/plugin_bench.h"

static void BM_Delay(benchmark::State& state) {
  fxtest::BenchmarkPlugin(state, "DELAY", [](fxtest::PluginHarness&) {});
}
BENCHMARK(BM_Delay);
BENCHMARK_MAIN();

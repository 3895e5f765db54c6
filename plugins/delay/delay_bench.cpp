// Real-time factor of DELAY with its default program and a moving LFO.
#include "plugins/support/testing/plugin_bench.h"

static void BM_Delay(benchmark::State& state) {
  plugintest::BenchmarkPlugin(state, "DELAY", [](plugintest::PluginHarness&) {});
}
BENCHMARK(BM_Delay);
BENCHMARK_MAIN();

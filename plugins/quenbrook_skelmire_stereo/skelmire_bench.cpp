// Real-time factor of Quenbrook_Skelmire_Stereo with its first factory program.
#include "plugins/support/testing/plugin_bench.h"

static void BM_Skelmire(benchmark::State& state) {
  plugintest::BenchmarkPlugin(state, "Quenbrook_Skelmire_Stereo", [](plugintest::PluginHarness&) {});
}
BENCHMARK(BM_Skelmire);
BENCHMARK_MAIN();

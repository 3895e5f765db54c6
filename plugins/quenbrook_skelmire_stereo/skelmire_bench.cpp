// Real-time factor of Quenbrook_Skelmire_Stereo with its first factory program.
#include "plugins/fxtest/plugin_bench.h"

static void BM_Skelmire(benchmark::State& state) {
  fxtest::BenchmarkPlugin(state, "Quenbrook_Skelmire_Stereo", [](fxtest::PluginHarness&) {});
}
BENCHMARK(BM_Skelmire);
BENCHMARK_MAIN();

// Real-time factor of TarnwickEditor in each of its two modes.
#include "plugins/support/testing/plugin_bench.h"

static void BM_TarnwickLowPass(benchmark::State& state) {
  plugintest::BenchmarkPlugin(state, "TarnwickEditor", [](plugintest::PluginHarness&) {});
}
static void BM_TarnwickBandPass(benchmark::State& state) {
  plugintest::BenchmarkPlugin(state, "TarnwickEditor",
                              [](plugintest::PluginHarness& plugin) { plugin.setParameter(7, 1.0f); });
}
BENCHMARK(BM_TarnwickLowPass);
BENCHMARK(BM_TarnwickBandPass);
BENCHMARK_MAIN();

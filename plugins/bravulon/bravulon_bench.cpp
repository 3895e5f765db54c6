// Real-time factor of Bravulon, as a band-pass with a held note.
#include "plugins/support/testing/plugin_bench.h"

static void BM_Bravulon(benchmark::State& state) {
  plugintest::BenchmarkPlugin(state, "Bravulon", [](plugintest::PluginHarness& plugin) {
    plugin.setParameter(0, 0.67f);
    plugin.setParameter(3, 0.5f);
    plugin.sendMidi({plugintest::PluginHarness::midi(0x90, 60, 100)});
  });
}
BENCHMARK(BM_Bravulon);
BENCHMARK_MAIN();

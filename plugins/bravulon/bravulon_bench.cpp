// Real-time factor of Bravulon, as a band-pass with a held note.
#include "plugins/fxtest/plugin_bench.h"

static void BM_Bravulon(benchmark::State& state) {
  fxtest::BenchmarkPlugin(state, "Bravulon", [](fxtest::PluginHarness& plugin) {
    plugin.setParameter(0, 0.67f);
    plugin.setParameter(3, 0.5f);
    plugin.sendMidi({fxtest::PluginHarness::midi(0x90, 60, 100)});
  });
}
BENCHMARK(BM_Bravulon);
BENCHMARK_MAIN();

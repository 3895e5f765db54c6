// Real-time factor of Ferrolune with its default program ("Robotz") and with "Giggle", whose
// sweep, modulator and smoothing are all at work (the cost is one analysis and one synthesis
// frame per 256 samples either way).
#include "plugins/support/testing/plugin_bench.h"

namespace {

void FerroluneRobotz(benchmark::State& state) {
  plugintest::BenchmarkPlugin(state, "Ferrolune", plugintest::Settings(0));
}
void FerroluneGiggle(benchmark::State& state) {
  plugintest::BenchmarkPlugin(state, "Ferrolune", plugintest::Settings(3));
}

}  // namespace

BENCHMARK(FerroluneRobotz);
BENCHMARK(FerroluneGiggle);
BENCHMARK_MAIN();

// Real-time factor of Tazmol at its defaults (N = 1024, four frames) and at its most expensive
// settings (N = 8192, eight frames).
#include "plugins/support/testing/plugin_bench.h"

namespace {

void TazmolDefault(benchmark::State& state) { plugintest::BenchmarkPlugin(state, "Tazmol", plugintest::Settings(0)); }
void TazmolLargestFramesMostOverlaps(benchmark::State& state) {
  plugintest::BenchmarkPlugin(state, "Tazmol",
                              plugintest::Settings(0, {{0, 1.0f}, {1, 1.0f}, {3, 0.2f}, {4, 0.3f}, {5, 0.7f}}));
}

}  // namespace

BENCHMARK(TazmolDefault);
BENCHMARK(TazmolLargestFramesMostOverlaps);
BENCHMARK_MAIN();

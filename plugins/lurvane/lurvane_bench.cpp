// Real-time factor of Lurvane at its defaults (N = 1024, four frames) and at its most expensive
// settings (N = 8192, eight frames).
#include "plugins/support/testing/plugin_bench.h"

namespace {

void LurvaneDefault(benchmark::State& state) { plugintest::BenchmarkPlugin(state, "Lurvane", plugintest::Settings(0)); }
void LurvaneLargestFramesMostOverlaps(benchmark::State& state) {
  plugintest::BenchmarkPlugin(state, "Lurvane",
                              plugintest::Settings(0, {{0, 1.0f}, {1, 1.0f}, {3, 0.2f}, {4, 0.3f}, {5, 0.7f}}));
}

}  // namespace

BENCHMARK(LurvaneDefault);
BENCHMARK(LurvaneLargestFramesMostOverlaps);
BENCHMARK_MAIN();

#pragma once
// Benchmarks a built plug-in through the VST test harness: blocks of 512 samples of a voice-like
// tone through processReplacing, reporting the real-time factor (seconds of audio processed
// per second of CPU) as the counter "realtime_factor".

#include "platform/vst/harness/plugin_harness.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace spectral::testing {

inline void BenchmarkPlugin(benchmark::State& state, const std::string& name, int program,
                            const std::vector<std::pair<int, float>>& values) {
    constexpr int kBlock = 512;
    vocilex::vsttest::PluginHarness plugin(std::string(VOCILEX_STAGE_DIR "/Effects/") + name + ".so");
    if (!plugin.isLoaded()) {
        state.SkipWithError(plugin.error().c_str());
        return;
    }
    plugin.start(44100.0f, kBlock);
    plugin.dispatch(effSetProgram, 0, program);
    for (auto [index, value] : values) plugin.setParameter(index, value);
    std::vector<float> input(kBlock), left(kBlock), right(kBlock);
    float* inputs[] = {input.data()};
    float* outputs[] = {left.data(), right.data()};
    AEffect* effect = plugin.effect();
    long position = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i, ++position) {
            input[i] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * 180.0 * position / 44100.0) +
                                          0.1 * std::sin(2.0 * M_PI * 900.0 * position / 44100.0));
        }
        effect->processReplacing(effect, inputs, outputs, kBlock);
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / 44100.0, benchmark::Counter::kIsRate);
}

}  // namespace spectral::testing

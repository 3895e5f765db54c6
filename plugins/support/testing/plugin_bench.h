#pragma once
// Benchmark body shared by the plug-ins: loads the staged plug-in through the test harness,
// sets it up, and runs processReplacing on 512-frame blocks of noise the way the system host
// does (voice in input 0, silence in the other inputs).
// Reports "realtime_factor": seconds of audio processed per second of CPU time.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "plugins/support/testing/plugin_runner.h"

namespace plugintest {

void BenchmarkPlugin(benchmark::State& state, const std::string& name,
                     const std::function<void(PluginHarness&)>& setup);

// A set-up that switches to `program` and then sets each (index, value).
std::function<void(PluginHarness&)> Settings(int program, std::vector<std::pair<int, float>> values = {});

}  // namespace plugintest

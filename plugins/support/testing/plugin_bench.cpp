/*
 * Times processReplacing on one block of noise that is fed in again on every iteration. Loading,
 * the caller's setup and the buffers, sized from the plug-in's own channel counts, all come before
 * the loop and so stay out of the timing. Settings builds such a setup from a program and
 * parameter values.
 */
#include "plugins/support/testing/plugin_bench.h"

#include <vector>

namespace plugintest {

void BenchmarkPlugin(benchmark::State& state, const std::string& name,
                     const std::function<void(PluginHarness&)>& setup) {
  constexpr int kFrames = 512;
  auto plugin = StartPlugin(PluginPath(name));
  setup(*plugin);
  AEffect* effect = plugin->effect();
  // Buffers for every channel the plug-in has; voice in input 0, the rest silent.
  std::vector<std::vector<float>> inputs(static_cast<std::size_t>(effect->numInputs),
                                         std::vector<float>(kFrames, 0.0f));
  std::vector<std::vector<float>> outputs(static_cast<std::size_t>(effect->numOutputs),
                                          std::vector<float>(kFrames, 0.0f));
  inputs[0] = Noise(kFrames, 1, 0.5);
  std::vector<float*> in, out;
  // Pointers are taken only after input 0 has its noise, since that assignment can replace the
  // channel's storage.
  for (auto& channel : inputs) in.push_back(channel.data());
  for (auto& channel : outputs) out.push_back(channel.data());
  for (auto _ : state) {
    effect->processReplacing(effect, in.data(), out.data(), kFrames);
    benchmark::DoNotOptimize(out[0][kFrames - 1]);
  }
  // For example, 1000 iterations are 512000 frames, about 11.6 seconds of audio.
  const double seconds = static_cast<double>(state.iterations()) * kFrames / kSampleRate;
  state.counters["realtime_factor"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

std::function<void(PluginHarness&)> Settings(int program, std::vector<std::pair<int, float>> values) {
  return [program, values = std::move(values)](PluginHarness& plugin) {
    plugin.dispatch(effSetProgram, 0, program);
    for (auto [index, value] : values) plugin.setParameter(index, value);
  };
}

}  // namespace plugintest

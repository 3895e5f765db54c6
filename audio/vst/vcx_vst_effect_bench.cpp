// The host's own cost per engine block: conversions, channel set-up and the guarded call,
// around a plug-in that does almost nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/base/string_cache.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_host_settings.h"

namespace {

void HostBlock(benchmark::State& state) {
  vocilex::LoadResStrings();
  vocilex::VstSetBlockSizeHint(882);
  vocilex::VcxVstEffect host;
  if (host.Load(VST_GAIN_FIXTURE) != vocilex::VST_OK) {
    state.SkipWithError("the gain fixture did not load");
    return;
  }
  std::vector<int16_t> block(882);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(i * 37);
  for (auto _ : state) {
    host.Process(block.data(), static_cast<uint32_t>(block.size() * 2));
    benchmark::DoNotOptimize(block.data());
  }
  // Seconds of audio processed per second of CPU.
  state.counters["realtime_factor"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 882.0 / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(HostBlock);

}  // namespace

BENCHMARK_MAIN();

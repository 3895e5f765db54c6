// vocilex-latency: prints the audio engine's measured end-to-end delay (microphone in to
// playback out) and its floor (buffer length + ring minimum), on loop devices that it
// creates on the running sound server for the time of the measurement.
//
//   vocilex-latency [--buffer-ms N] [--buffers N] [--ring-min-ms N] [--ring-max-ms N] [--seconds N] [--pipe]
//
// --pipe measures two pacat piped into each other at the same settings instead of the engine.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/latency/latency_measure.h"

namespace {

bool ParseNumber(const char* text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(text, &end, 10);
  if (!end || *end || parsed == 0 || parsed > 100000) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: vocilex-latency [--buffer-ms N] [--buffers N] [--ring-min-ms N] [--ring-max-ms N] "
               "[--seconds N] [--pipe]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  vocilex::latency::LatencySettings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--pipe") {
      settings.pipe = true;
      continue;
    }
    uint32_t* target = option == "--buffer-ms"     ? &settings.bufferMs
                       : option == "--buffers"     ? &settings.bufferCount
                       : option == "--ring-min-ms" ? &settings.ringMinMs
                       : option == "--ring-max-ms" ? &settings.ringMaxMs
                       : option == "--seconds"     ? &settings.seconds
                                                   : nullptr;
    if (!target || i + 1 >= argc || !ParseNumber(argv[++i], *target)) return Usage();
  }
  const vocilex::latency::LatencyResult result = vocilex::latency::MeasureLatency(settings);
  if (!result.ok) {
    std::fprintf(stderr, "vocilex-latency: %s\n", result.error.c_str());
    return 1;
  }
  std::printf("end-to-end delay: %.1f ms (min %.1f, max %.1f, %zu passes)\n", result.meanMs, result.minMs, result.maxMs,
              result.delaysMs.size());
  std::printf("floor (bufferMs + ringMinMs): %.1f ms\n", result.floorMs);
  if (!settings.pipe) {
    std::printf("playback underruns: %u, dropped or failed blocks: %zu\n", result.underruns, result.droppedBlocks);
  }
  return 0;
}

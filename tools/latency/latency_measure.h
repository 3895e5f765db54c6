#pragma once
// Measures the end-to-end delay of the audio engine, from a sound reaching the
// microphone to the same sound leaving the playback device, on a loop of virtual devices
// made for the purpose: a mono null sink "Latency Loop" whose monitor is remapped into
// the recording device "Latency Loop Microphone". The engine records that microphone and
// plays to the same sink, so one click circulates: every pass through the engine repeats
// it one delay later, and the distance between repeats is the delay.
// With `pipe` set, the loop runs through the plainest clients that do the engine's job
// instead: two `pacat`, one recording in blocks of `bufferMs` piped into one playing with
// `bufferMs + ringMinMs` of latency (the mark of the service benchmark), for their delay
// at the same settings.

#include <cstdint>
#include <string>
#include <vector>

namespace vocilex::latency {

struct LatencySettings {
  uint32_t bufferMs = 20;
  uint32_t bufferCount = 10;
  uint32_t ringMinMs = 40;
  uint32_t ringMaxMs = 60;
  uint32_t seconds = 3;
  bool pipe = false;
};

struct LatencyResult {
  bool ok = false;
  std::string error;
  std::vector<double> delaysMs;  // one per pass of the click through the engine
  double meanMs = 0, minMs = 0, maxMs = 0;
  double floorMs = 0;        // bufferMs + ringMinMs
  uint32_t underruns = 0;    // times the playback ran dry (each one a gap)
  size_t droppedBlocks = 0;  // blocks the ring control dropped, or that failed to play
};

LatencyResult MeasureLatency(const LatencySettings& settings);

}  // namespace vocilex::latency

/*
 * Feeds 16-bit voice to the host block by block, in order, and gathers the blocks the host rewrote
 * in place as floats. The tone helper builds its signal and takes the same path with the default
 * block size.
 */
#include "plugins/support/testing/system_host_runner.h"

#include <algorithm>
#include <cmath>

namespace plugintest {

std::vector<float> ProcessThroughSystemHost(vocilex::VcxVstEffect& host, const std::vector<std::int16_t>& voice,
                                            std::size_t blockFrames) {
  std::vector<float> heard;
  heard.reserve(voice.size());
  // blockFrames must be above 0, or start would not advance; 1000 samples in blocks of 882 run as
  // 882 and 118.
  for (std::size_t start = 0; start < voice.size(); start += blockFrames) {
    const std::size_t frames = std::min(blockFrames, voice.size() - start);
    std::vector<std::int16_t> block(voice.begin() + static_cast<std::ptrdiff_t>(start),
                                    voice.begin() + static_cast<std::ptrdiff_t>(start + frames));
    host.Process(block.data(), static_cast<std::uint32_t>(frames * sizeof(std::int16_t)));
    for (std::int16_t sample : block) heard.push_back(sample / 32768.0f);
  }
  return heard;
}

std::vector<float> ToneThroughSystemHost(vocilex::VcxVstEffect& host) {
  std::vector<std::int16_t> tone(2 * 44100);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 44100.0));
  }
  return ProcessThroughSystemHost(host, tone);
}

}  // namespace plugintest

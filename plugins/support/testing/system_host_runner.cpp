#include "plugins/support/testing/system_host_runner.h"

#include <algorithm>

namespace plugintest {

std::vector<float> ProcessThroughSystemHost(vocilex::VcxVstEffect& host,
                                            const std::vector<std::int16_t>& voice,
                                            std::size_t blockFrames) {
  std::vector<float> heard;
  heard.reserve(voice.size());
  for (std::size_t start = 0; start < voice.size(); start += blockFrames) {
    const std::size_t frames = std::min(blockFrames, voice.size() - start);
    std::vector<std::int16_t> block(voice.begin() + static_cast<std::ptrdiff_t>(start),
                                    voice.begin() + static_cast<std::ptrdiff_t>(start + frames));
    host.Process(block.data(), static_cast<std::uint32_t>(frames * sizeof(std::int16_t)));
    for (std::int16_t sample : block) heard.push_back(sample / 32768.0f);
  }
  return heard;
}

}  // namespace plugintest

#pragma once
// Reports the blocks an output lost because the engine thread found it busy (being started,
// stopped or reopened). The engine thread only counts them; this turns the count into warning
// lines in the log from a thread that may write files: one line when blocks were lost, then
// at most one line every kInterval with what was lost since the last line.

#include <chrono>
#include <cstdint>

namespace vocilex {

class SkippedBlocksReport {
 public:
  static constexpr std::chrono::seconds kInterval{10};

  // streamName: as the log names the output ("monitor", "virtual", "recording out").
  explicit SkippedBlocksReport(const char* streamName) : streamName_(streamName) {}

  // Monitor thread. total: the output's count so far (PaStreamOut::SkippedBlocks).
  void Update(uint32_t total, std::chrono::steady_clock::time_point now);

 private:
  const char* streamName_;
  uint32_t reported_ = 0;
  bool anyLine_ = false;
  std::chrono::steady_clock::time_point lastLine_{};
};

}  // namespace vocilex

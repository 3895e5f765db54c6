#pragma once
// The queued lengths an output found before its last blocks, for ring control to judge the
// queue over a whole beat of the sound server rather than block by block.
//
// A server that runs its graph in cycles that do not divide our block (PipeWire: 512 or 1024
// frames against 960 at 48 kHz) hands the recorded blocks over in a sawtooth: most a cycle
// pair apart, now and then two close together. The queue found before each write then swings
// by about a buffer around its level, and the pattern repeats every 16 blocks (16 x 960 =
// 15 x 1024 = 30 x 512 frames). A real excess shows before every block of such a beat and a
// burst does not.
//
// Fixed size, no allocation, no locking: the owner keeps it on one thread (or under its lock).

#include <algorithm>
#include <array>
#include <cstdint>

namespace vocilex {

class QueueWindow {
 public:
  // One beat of the server's graph, in blocks (see above).
  static constexpr int kBlocks = 16;

  // Forgets every length: the next block is judged alone (a stream that starts again).
  void Clear() {
    count_ = 0;
    next_ = 0;
  }
  // The length found before the block about to be written.
  void Add(uint32_t queued) {
    lengths_[next_] = queued;
    next_ = (next_ + 1) % kBlocks;
    count_ = std::min(count_ + 1, kBlocks);
  }
  // Raises every length by what a lengthened block added, so that the blocks before it are
  // judged by what the queue holds now: until the server's timing catches up, the queue
  // found may not show a lengthening yet, and the same shortage must not be filled twice.
  void Raise(uint32_t added) {
    for (int i = 0; i < count_; ++i) lengths_[i] += added;
  }
  // Lowest and highest length of the last `blocks` blocks (at most kBlocks, and no further
  // back than the last Clear); 0 when none was added.
  uint32_t Lowest(int blocks) const {
    return Extreme(blocks, [](uint32_t a, uint32_t b) { return std::min(a, b); });
  }
  uint32_t Highest(int blocks) const {
    return Extreme(blocks, [](uint32_t a, uint32_t b) { return std::max(a, b); });
  }

 private:
  template <typename Pick>
  uint32_t Extreme(int blocks, Pick pick) const {
    const int n = std::clamp(blocks, 0, count_);
    if (n == 0) return 0;
    uint32_t result = lengths_[(next_ + kBlocks - 1) % kBlocks];
    for (int i = 2; i <= n; ++i) result = pick(result, lengths_[(next_ + kBlocks - i) % kBlocks]);
    return result;
  }

  std::array<uint32_t, kBlocks> lengths_{};
  int count_ = 0;
  int next_ = 0;
};

}  // namespace vocilex

#pragma once
// Time stretch of short voice blocks: shortens or lengthens a block towards a target
// queue length by dropping or repeating samples in its quietest 20-sample segments, so
// that the change falls into pauses and soft sounds. A segment's loudness-times-roughness
// measure decides; nearest-sample resampling does the change.
//
// Real-time safe: fixed buffers, no allocation. One object per output; not thread-safe.

#include <cstdint>

namespace vocilex {

class TimestretchInterface {
 public:
  virtual ~TimestretchInterface() = default;
  virtual bool Init(uint32_t rate, uint32_t channels, uint32_t minBlock, uint32_t maxBlock, uint32_t ringSamples) = 0;
  virtual int Process(int16_t* data, int count, int target, int current, int tolerance, int minCurrent) = 0;
};

class Timestretch : public TimestretchInterface {
 public:
  static constexpr int kSegment = 20;
  static constexpr int kHistory = 60;
  static constexpr int kMaxBlock = 640;
  static constexpr int kMaxSegments = (kHistory + kMaxBlock) / kSegment;  // 35
  static constexpr int kMaxChosen = kMaxBlock / kSegment;                 // 32

  Timestretch();

  // Accepts only 8000 Hz mono, minBlock >= 80, maxBlock <= 640 and a ring of at least
  // 4 x maxBlock samples.
  bool Init(uint32_t rate, uint32_t channels, uint32_t minBlock, uint32_t maxBlock, uint32_t ringSamples) override;
  // Changes count samples (a multiple of 20, at most 640) in place towards current ==
  // target and returns the new count (up to twice count; the buffer must have room).
  // Returns 0 when the output has no room (ring - current < 2 x count).
  int Process(int16_t* data, int count, int target, int current, int tolerance, int minCurrent) override;

  bool IsInitialised() const { return initialised_; }

  // Copies source (sourceLength samples) to destination (destinationLength samples) by
  // taking the nearest earlier sample; the two may overlap.
  static void ResampleSegment(const int16_t* source, int sourceLength, int16_t* destination, int destinationLength);

 protected:
  void AnalyseSegments(int segments);
  void ClassifySegments(int count, int segments);
  int ChooseSegments(int count, int row);
  int LimitChange(int chosen, int wanted);
  void ShrinkSegments(int16_t* data, int chosen);
  void ExpandSegments(int16_t* data, int count, int change, int chosen);

  uint32_t ringSamples_ = 0;
  bool initialised_ = false;
  bool expanding_ = false;
  bool shrinking_ = false;
  int16_t work_[kHistory + kMaxBlock + 1] = {};
  double measure_[kMaxSegments] = {};
  uint32_t segClass_[kMaxSegments] = {};
  uint32_t chosen_[kMaxChosen] = {};
  int amount_[kMaxChosen] = {};
  int amountTable_[2][11] = {
      {20, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {20, 20, 10, 2, 1, 0, 0, 0, 0, 0, 0},
  };
};

// The time stretch of an output stream.
class PaTimestretch : public Timestretch {
 public:
  ~PaTimestretch() override = default;
};

}  // namespace vocilex

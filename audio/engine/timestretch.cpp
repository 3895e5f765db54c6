/*
 * Brings a queue closer to its target length by resampling the quiet 20-sample segments of a
 * block. `Process` puts the block behind 60 samples of history in `work_`, measures and classes
 * the segments, picks them quietest first, trims the total to what is needed and rewrites the
 * block in place. The steps share `measure_`, `segClass_`, `chosen_` and `amount_`, so they work
 * only in that order. History and direction flags last from call to call, so one object must see
 * the blocks of one stream in sequence.
 */
#include "audio/engine/timestretch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vocilex {
namespace {

// A measure that no segment reaches: marks a segment as already chosen.
constexpr double kTaken = 2e40;

}  // namespace

Timestretch::Timestretch() = default;

bool Timestretch::Init(uint32_t rate, uint32_t channels, uint32_t minBlock, uint32_t maxBlock, uint32_t ringSamples) {
  // `maxBlock` is bounded before it is multiplied, so `4 * maxBlock` cannot overflow. A refused
  // call changes nothing in the object.
  if (rate != 8000 || channels != 1 || minBlock < 80 || maxBlock > static_cast<uint32_t>(kMaxBlock) ||
      ringSamples < 4 * maxBlock) {
    return false;
  }
  ringSamples_ = ringSamples;
  initialised_ = true;
  return true;
}

void Timestretch::ResampleSegment(const int16_t* source, int sourceLength, int16_t* destination,
                                  int destinationLength) {
  if (destinationLength <= 0) return;
  // Reading from a copy lets source and destination overlap. It holds 60 samples, and a longer
  // source is cut to that.
  int16_t copy[2 * kSegment + kSegment];
  const int n = std::min<int>(sourceLength, sizeof copy / sizeof copy[0]);
  std::memcpy(copy, source, n * sizeof(int16_t));
  if (n == destinationLength) {
    std::memcpy(destination, copy, n * sizeof(int16_t));
    return;
  }
  const double ratio = static_cast<double>(n) / destinationLength;
  // From 20 to 10 samples the ratio is 2 and samples 0, 2, ... 18 are kept; from 20 to 40 it is
  // 0.5 and each sample appears twice.
  for (int i = 0; i < destinationLength; ++i) destination[i] = copy[static_cast<int>(i * ratio)];
}

void Timestretch::AnalyseSegments(int segments) {
  for (int s = 0; s < segments; ++s) {
    const int16_t* x = work_ + s * kSegment;
    double level = 0, roughness = 0;
    for (int k = 0; k < kSegment; ++k) {
      level += std::abs(static_cast<int>(x[k]));
      // For k = 19 this reads the first sample of the next segment. After the last segment that is
      // the extra sample which `Process` appends.
      roughness += std::abs(static_cast<int>(x[k + 1]) - static_cast<int>(x[k]));
    }
    measure_[s] = level * roughness;
  }
}

// Gives each segment the lowest level at which it lies in a run of four segments that all measure
// below (level + 1) * 1e7, or 10 if there is none. If the loudest of a run measures 2.5e7, the run
// gets class 2. One quiet segment between loud ones therefore does not count as a pause.
void Timestretch::ClassifySegments(int count, int segments) {
  for (int s = 0; s < segments; ++s) segClass_[s] = 10;
  // With 160 samples there are 11 segments and the last window is 7, which covers segments 7 to
  // 10. The first windows reach into the history.
  const int lastWindow = (count - kSegment) / kSegment;
  // Going downwards lets a lower level overwrite a higher one.
  for (int level = 9; level >= 0; --level) {
    for (int w = 0; w <= lastWindow; ++w) {
      bool quiet = true;
      for (int s = w; s < w + 4; ++s) quiet = quiet && measure_[s] / 1e8 * 10 < level + 1;
      if (quiet) {
        for (int s = w; s < w + 4; ++s) segClass_[s] = static_cast<uint32_t>(level);
      }
    }
  }
}

// Takes every block segment once, quietest first (the later one on a tie), and gives it
// the amount its class allows. Returns the total amount.
int Timestretch::ChooseSegments(int count, int row) {
  const int first = kHistory / kSegment;
  const int last = first + count / kSegment - 1;
  int total = 0;
  for (int n = 0; n < count / kSegment; ++n) {
    int best = first;
    for (int s = first; s <= last; ++s) {
      if (measure_[s] <= measure_[best]) best = s;
    }
    chosen_[n] = static_cast<uint32_t>(best);
    amount_[n] = amountTable_[row][segClass_[best]];
    total += amount_[n];
    // Overwrites the measure, which is why the segments must be classed before this.
    measure_[best] = kTaken;
  }
  return total;
}

// Cuts the amounts so that they add up to at most `wanted`, then orders the chosen
// segments by position, counted from the block's first segment. Returns the change.
int Timestretch::LimitChange(int chosen, int wanted) {
  int sum = 0;
  for (int n = 0; n < chosen; ++n) {
    // The amounts are still ordered from quietest to loudest, so the cut falls on the louder
    // segments: 20, 10, 10 with 25 wanted becomes 20, 5, 0.
    if (sum + amount_[n] >= wanted) {
      amount_[n] = wanted - sum;
      for (int m = n + 1; m < chosen; ++m) amount_[m] = 0;
      sum = wanted;
      break;
    }
    sum += amount_[n];
  }
  // Insertion sort: at most 32 entries.
  for (int i = 1; i < chosen; ++i) {
    const uint32_t segment = chosen_[i];
    const int amount = amount_[i];
    int j = i - 1;
    for (; j >= 0 && chosen_[j] > segment; --j) {
      chosen_[j + 1] = chosen_[j];
      amount_[j + 1] = amount_[j];
    }
    chosen_[j + 1] = segment;
    amount_[j + 1] = amount;
  }
  for (int i = 0; i < chosen; ++i) chosen_[i] -= kHistory / kSegment;
  return std::min(sum, wanted);
}

void Timestretch::ShrinkSegments(int16_t* data, int chosen) {
  int written = 0;  // front to back: the destination never overtakes the source
  for (int n = 0; n < chosen; ++n) {
    // An amount of 20 gives length 0 and the segment disappears. Segments with amount 0 are still
    // copied, to close the gap before them.
    const int length = kSegment - amount_[n];
    ResampleSegment(data + chosen_[n] * kSegment, kSegment, data + written, length);
    written += length;
  }
}

void Timestretch::ExpandSegments(int16_t* data, int count, int change, int chosen) {
  // The amounts add up to `change`, so the first segment ends up starting exactly at 0.
  int end = count + change;  // back to front: the destination never overtakes the source
  for (int n = chosen - 1; n >= 0; --n) {
    const int length = kSegment + amount_[n];
    end -= length;
    ResampleSegment(data + chosen_[n] * kSegment, kSegment, data + end, length);
  }
}

int Timestretch::Process(int16_t* data, int count, int target, int current, int tolerance, int minCurrent) {
  if (!initialised_) return count;
  if (!data || count <= 0 || count > kMaxBlock || count % kSegment != 0) return count;
  const int diff = target - current;
  if (diff <= 0) expanding_ = false;
  if (diff >= 0) shrinking_ = false;
  const int magnitude = std::abs(diff);
  // Once started, a correction runs on inside the tolerance until the target is reached. With a
  // tolerance of 100 it starts at a difference of 150 and still goes on at 40.
  if (!expanding_ && !shrinking_ && current >= minCurrent && magnitude <= tolerance) return count;
  if (magnitude > tolerance) {
    if (diff < 0) {
      shrinking_ = true;
    } else {
      expanding_ = true;
    }
  }

  std::memcpy(work_ + kHistory, data, count * sizeof(int16_t));
  // Repeats the last sample, so the end of the block adds no roughness.
  work_[kHistory + count] = data[count - 1];
  const int segments = (count + kHistory) / kSegment;
  AnalyseSegments(segments);
  ClassifySegments(count, segments);
  // Row 1 allows larger changes and louder classes. It applies when the difference exceeds 80% of
  // the ring space beyond the target: for a ring of 35280 and a target of 1764, above 26812.8.
  const int row = (static_cast<double>(ringSamples_) - target) * 0.8 < magnitude ? 1 : 0;
  const int chosen = count / kSegment;
  int change = 0;
  // If no segment's class allows a change, the block stays as it is.
  if (ChooseSegments(count, row) > 0) {
    change = LimitChange(chosen, magnitude);
    if (diff < 0) {
      ShrinkSegments(data, chosen);
      change = -change;
    } else if (diff > 0) {
      ExpandSegments(data, count, change, chosen);
    }
  }
  // The next call's history: the last 60 samples of this call's history and block.
  std::memmove(work_, work_ + count, kHistory * sizeof(int16_t));

  // Tested last, so the history and the direction flags move on even when 0 is returned.
  if (static_cast<int64_t>(ringSamples_) - current < 2 * static_cast<int64_t>(count)) return 0;
  return count + change;
}

}  // namespace vocilex

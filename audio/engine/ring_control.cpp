// Ring control of an output stream: keeps the queue of written, unplayed samples between
// ringMin and ringMax by time stretching or dropping the block about to be written.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/base/log.h"
#include "audio/engine/pa_stream_out.h"

namespace vocilex {

const char* RingActionText(int action) {
  switch (action) {
    case kRingDrop: return "force";
    case kRingShrink: return "-";
    case kRingStretch: return "+";
    default: return "";
  }
}

void PaStreamOut::SetRing(uint32_t ringMin, uint32_t ringMax, const char* name) {
  std::lock_guard lock(lock_);
  ringMin_ = ringMin;
  ringMax_ = ringMax;
  name_ = name ? std::string(name).substr(0, 249) : std::string();
}

namespace {
// The queue is judged over the last blocks rather than the one about to be written, so that
// a swing of the server's hand-over (a burst, a late block) is left alone. It is too long
// only when it was too long before every block of a whole beat of the server: on a steady
// sound nothing can be shortened and a lasting excess ends in a dropped block. It is too
// short when it was short before each of the last few blocks: a shortage ends in the server
// running dry, which is heard on any sound, while lengthening falls into pauses and quiet
// parts and leaves a steady sound alone.
constexpr int kShortageBlocks = 4;
}  // namespace

int PaStreamOut::RingControl(int16_t* data, int samples, int* action) {
  // The lock is held to the end: reopening the stream renews the stretch state under it. A
  // stream that is not started (or is being started, stopped or reopened) takes no block, so
  // the block is left as it is.
  std::unique_lock lock = LockForBlock();
  if (!lock.owns_lock() || !IsStarted()) {
    if (action) *action = kRingNone;
    return samples;
  }
  PaQueueInfo queue;
  GetQueueInfo(queue);
  window_.Add(queue.queuedBytes / 2);  // samples of 16 bits
  const uint32_t lowest = window_.Lowest(QueueWindow::kBlocks);
  const uint32_t highest = window_.Highest(kShortageBlocks);
  uint32_t queued;
  int result;
  int done;
  if (lowest > ringMax_ && queue.queuedCount > 1) {
    queued = lowest;
    done = kRingShrink;
    if (forcedCount_ < 3) {
      result = Stretch(data, samples, static_cast<int>(ringMin_), static_cast<int>(queued));
      ++forcedCount_;
    } else {
      // A lasting overflow: every fourth block goes.
      result = 0;
      forcedCount_ = 1;
      done = kRingDrop;
    }
  } else if (highest < ringMin_) {
    queued = highest;
    done = kRingStretch;
    result = Stretch(data, samples, static_cast<int>(ringMin_), static_cast<int>(queued));
    if (result > samples) window_.Raise(static_cast<uint32_t>(result - samples));
  } else {
    queued = queue.queuedBytes / 2;
    done = kRingNone;
    result = samples;
    forcedCount_ = 0;
  }
  // SetRing changes the limits and the label under the lock: what the notes print is taken
  // before it is let go.
  const bool traced = !name_.empty() && LogGetLevel() >= kLogTrace;
  char name[250] = "";
  if (traced) std::snprintf(name, sizeof name, "%s", name_.c_str());
  const uint32_t ringMin = ringMin_;
  const uint32_t ringMax = ringMax_;
  lock.unlock();
  // Trace notes only at the trace level: formatting and file output have no place on the
  // audio thread otherwise.
  if (traced) {
    if (done == kRingDrop) {
      LogPoint("PaStreamOut::RingControl", "Force %s buffer.", name);
    } else if (done == kRingShrink) {
      LogPoint("PaStreamOut::RingControl",
               "Stretching %s (-).\tRingLen = %u > %u  Buffers: before=%u after=%u nInQueue=%u", name, queued, ringMax,
               samples, result, queue.queuedCount);
    } else if (done == kRingStretch) {
      LogPoint("PaStreamOut::RingControl",
               "Stretching %s (+).\tRingLen = %u < %u  Buffers: before=%u after=%u nInQueue=%u", name, queued, ringMin,
               samples, result, queue.queuedCount);
    }
  }
  if (action) *action = done;
  return result;
}

int PaStreamOut::Stretch(int16_t* data, int samples, int target, int current) {
  if (!stretchEnabled_) return samples;
  if (samples < 1) return 0;
  // The pieces are read from the caller's block and joined in our own buffer, so that a
  // lengthened piece never overwrites one not yet processed.
  int read = 0;
  int written = 0;
  while (read < samples) {
    int piece = std::min(pieceSamples_, samples - read);
    if (piece < pieceSamples_) {
      piece = piece / Timestretch::kSegment * Timestretch::kSegment;
      if (piece < Timestretch::kSegment || piece < minBlock_) break;
    }
    if (static_cast<uint32_t>(written + 2 * piece) > stretchedCapacity_) break;
    int16_t* out = stretched_.get() + written;
    std::memcpy(out, data + read, piece * sizeof(int16_t));
    // Each piece is told the queue as the pieces before it have already changed it, so
    // that together they move it to the target once instead of once per piece.
    const int changedSoFar = written - read;
    written += stretch_.Process(out, piece, target, current + changedSoFar, 0, 0);
    read += piece;
  }
  // A rest too short to stretch is kept as it is, not dropped: dropping it would cut a
  // few samples out of every block.
  const int rest = samples - read;
  if (rest > 0 && static_cast<uint32_t>(written + rest) <= stretchedCapacity_) {
    std::memcpy(stretched_.get() + written, data + read, rest * sizeof(int16_t));
    written += rest;
  }
  std::memcpy(data, stretched_.get(), written * sizeof(int16_t));
  return written;
}

}  // namespace vocilex

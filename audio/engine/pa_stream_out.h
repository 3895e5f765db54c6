#pragma once
// A playback stream: blocks go in through Write, one per free buffer; playing begins with
// the first written buffer. Ring control keeps the queue of written, unplayed audio
// between two limits by time stretching each block before it is written, or dropping it.
//
// Write and RingControl run on the engine thread; they never allocate, and there they never
// wait: they only try the stream's lock (PaStream::LockForBlock), which the controlling thread
// holds while it starts, stops, resets or reopens the stream (a reset waits for the driver),
// and leave the block alone while it is busy or the stream is not started. A block Write
// refuses on a busy lock is counted (SkippedBlocks) for a thread that may log. Write logs a
// driver error, and RingControl logs each change of a block at the trace level (file output,
// a debugging aid off at every other level).

#include <memory>
#include <string>

#include "audio/engine/pa_stream.h"
#include "audio/engine/queue_window.h"
#include "audio/engine/timestretch.h"

namespace vocilex {

enum RingAction : int {
  kRingNone = 0,
  kRingDrop = 1,     // "force"
  kRingShrink = 2,   // "-"
  kRingStretch = 3,  // "+"
};
const char* RingActionText(int action);

class PaStreamOut : public PaStream {
 public:
  PaStreamOut() = default;
  ~PaStreamOut() override;

  int Open(int device, uint32_t bits, uint32_t rate, uint32_t bufferMs, uint32_t bufferCount, PortAudio* engine);
  void Start();
  int Stop();
  void Close();
  // Copies the block into the next free buffer and queues it; a stream that is not started
  // takes nothing (kPaSuccess), and when the engine thread finds the stream's lock busy the
  // result is kPaStreamBusy. Both are blocks lost to a stream being opened, reset or closed:
  // they are counted (SkippedBlocks).
  // Engine thread (or a controlling thread filling the ring at start, which waits for the
  // lock). No allocation, no wait on the engine thread; logs errors.
  int Write(const void* data, uint32_t bytes, uint32_t userValue);
  // Blocks that could not be written because the stream was open but not started, or busy,
  // since the object was made (reopening keeps the count). Any thread. Real-time safe.
  uint32_t SkippedBlocks() const { return skippedBlocks_.load(std::memory_order_relaxed); }
  // Blocks written since the object was made, and how many of them the device has played:
  // a playback whose queue is to be heard to its end is closed once the second has caught up
  // with what the first was. Any thread. Real-time safe.
  uint64_t BlocksWritten() const { return blocksWritten_.load(std::memory_order_acquire); }
  uint64_t BlocksPlayed() const { return blocksPlayed_.load(std::memory_order_acquire); }
  // Index of the next free buffer (and moves on), or -1 when the ring is full.
  // Engine thread, under the stream's lock. Real-time safe.
  int NextFreeBuffer();
  // Hands one filled buffer to the driver.
  // Engine thread. No allocation; waits for the stream's lock (see PaStream) and logs errors.
  wave::WaveResult WriteBuffer(wave::WaveHeader& header);
  // Times the device ran out of data since the stream was opened. Real-time safe.
  uint32_t GetUnderflows() const { return handle_ ? handle_->Underflows() : 0; }

  // Ring control. Limits and target in samples; the name labels trace notes (empty: none).
  void SetRing(uint32_t ringMin, uint32_t ringMax, const char* name);
  // Changes the block (in place; the buffer must hold twice the samples) for the queue
  // it is about to join, judged over the last blocks (QueueWindow); returns the samples to
  // write. A stream that is not started, or whose lock the engine thread finds busy, leaves
  // the block as it is.
  // Engine thread. No allocation, no wait; logs each change at trace level.
  int RingControl(int16_t* data, int samples, int* action);
  // Time stretches the block towards target queued samples.
  // Engine thread. Real-time safe.
  int Stretch(int16_t* data, int samples, int target, int current);

  uint32_t GetRingMax() const { return ringMax_; }
  bool IsStretchEnabled() const { return stretchEnabled_; }

 private:
  friend class PortAudio;  // counts the played blocks as it hands them back
  std::atomic<uint32_t> skippedBlocks_{0};
  std::atomic<uint64_t> blocksWritten_{0};
  std::atomic<uint64_t> blocksPlayed_{0};
  uint32_t nextIndex_ = 0;
  uint32_t ringMax_ = 0;
  uint32_t ringMin_ = 0;
  std::string name_;
  int forcedCount_ = 0;
  QueueWindow window_;  // lengths found before the last blocks; under lock_
  PaTimestretch stretch_;
  bool stretchEnabled_ = false;
  int pieceSamples_ = 160;
  int minBlock_ = 80;
  int maxBlock_ = 160;
  // The joined result of Stretch, sized at open for the largest block. The stretch state
  // changes only under lock_, which RingControl holds while it stretches.
  std::unique_ptr<int16_t[]> stretched_;
  uint32_t stretchedCapacity_ = 0;
};

}  // namespace vocilex

#pragma once
// A playback stream: blocks go in through Write, one per free buffer; playing begins with
// the first written buffer. Ring control keeps the queue of written, unplayed audio
// between two limits by time stretching each block before it is written, or dropping it.

#include <memory>
#include <string>

#include "audio/engine/pa_stream.h"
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
  // Copies the block into the next free buffer and queues it. Real-time safe.
  int Write(const void* data, uint32_t bytes, uint32_t userValue);
  // Index of the next free buffer (and moves on), or -1 when the ring is full.
  int NextFreeBuffer();
  wave::WaveResult WriteBuffer(wave::WaveHeader& header);
  wave::WaveStream* GetHandleCopy() const { return handleCopy_; }
  // Times the device ran out of data since the stream was opened. Real-time safe.
  uint32_t GetUnderflows() const { return handleCopy_ ? handleCopy_->Underflows() : 0; }

  // Ring control. Limits and target in samples; the name labels trace notes (empty: none).
  void SetRing(uint32_t ringMin, uint32_t ringMax, const char* name);
  // Changes the block (in place; the buffer must hold twice the samples) for the queue
  // it is about to join; returns the samples to write. Real-time safe.
  int RingControl(int16_t* data, int samples, int* action);
  int Stretch(int16_t* data, int samples, int target, int current);

  uint32_t GetRingMin() const { return ringMin_; }
  uint32_t GetRingMax() const { return ringMax_; }
  bool IsStretchEnabled() const { return stretchEnabled_; }

 private:
  wave::WaveStream* handleCopy_ = nullptr;
  uint32_t nextIndex_ = 0;
  uint32_t ringMax_ = 0;
  uint32_t ringMin_ = 0;
  std::string name_;
  int forcedCount_ = 0;
  PaTimestretch stretch_;
  bool stretchEnabled_ = false;
  int pieceSamples_ = 160;
  int minBlock_ = 80;
  int maxBlock_ = 160;
  // The joined result of Stretch, sized at open for the largest block.
  std::unique_ptr<int16_t[]> stretched_;
  uint32_t stretchedCapacity_ = 0;
};

}  // namespace vocilex

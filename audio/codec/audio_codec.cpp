/*
 * Delivers decoded 16-bit samples from a block of encoded data in memory. Read takes them from the
 * queue and calls Prefetch to refill it, which runs the subclass's DecodeBlock until enough blocks
 * wait or the data ends. The read position and the queue are separate state, so the data can be at
 * its end while sound is still queued.
 */
#include "audio/codec/audio_codec.h"

#include <cstring>

#include "audio/base/log.h"

namespace vocilex {

ACErrorNum AudioCodec::Attach(const uint8_t* data, uint32_t bytes) {
  LogPoint("AudioCodec::Attach");
  dataBegin_ = cursor_ = data;
  // Null data counts as empty whatever size is given, so the position is at the end from the
  // start.
  dataSize_ = data != nullptr ? bytes : 0;
  sourceSamplesThisPass_ = 0;
  return AC_OK;
}

void AudioCodec::Detach() {
  LogPoint("AudioCodec::Detach");
  dataBegin_ = cursor_ = nullptr;
  dataSize_ = 0;
}

uint32_t AudioCodec::GetPosition() { return static_cast<uint32_t>(cursor_ - dataBegin_); }

// Leaves the queue alone, so a looping sound runs from one pass into the next without losing
// decoded blocks. Reset drops them too.
void AudioCodec::Rewind() {
  cursor_ = dataBegin_;
  sourceSamplesThisPass_ = 0;
}

bool AudioCodec::IsEndOfData() { return GetPosition() >= dataSize_; }

bool AudioCodec::IsFinished() { return IsEndOfData() && queue_.Count() == 0; }

void AudioCodec::Reset() {
  Rewind();
  queue_.Clear();
}

uint32_t AudioCodec::PushBlock(const int16_t* samples, uint32_t bytes) {
  return queue_.Push(samples, bytes / 2) ? bytes : 0;
}

ACErrorNum AudioCodec::Read(int16_t* samples, uint32_t bytes, uint32_t& bytesRead) {
  bytesRead = 0;
  if (bytes == 0 || samples == nullptr) return AC_OK;
  if (!IsInit()) return AC_OK;
  if (!Prefetch()) return AC_ERR_CONVERT;

  const uint32_t wanted = bytes / 2;
  uint32_t delivered = 0;
  while (delivered < wanted && queue_.Count() > 0) {
    delivered += static_cast<uint32_t>(queue_.Read(samples + delivered, wanted - delivered));
    // Refilling inside the loop lets one request be longer than the queue. On failure the samples
    // already copied are still reported.
    if (!Prefetch()) {
      bytesRead = delivered * 2;
      return AC_ERR_CONVERT;
    }
  }
  // What the sound could not fill is silence (an odd trailing byte included).
  std::memset(reinterpret_cast<uint8_t*>(samples) + delivered * 2, 0, bytes - delivered * 2);
  // Silence is not counted: for 11 bytes, 5 samples are wanted; if 3 arrive, 5 bytes are zeroed
  // and 6 reported.
  bytesRead = delivered * 2;
  return AC_OK;
}

bool AudioCodec::Prefetch() {
  // With a limit of 4, three waiting blocks are enough, and at two decoding resumes. DecodeBlock
  // must cope with being called at the end of the data, since the end is tested only after it.
  if (queue_.Count() > kQueueLimit / 2) return true;
  for (;;) {
    const uint64_t decodedBefore = sourceSamplesThisPass_;
    uint32_t consumed = 0;
    uint32_t produced = 0;
    if (!DecodeBlock(consumed, produced)) return false;
    if (IsEndOfData()) {
      if (!loop_) return true;
      // A pass over the whole data that decoded nothing would be rewound forever; the
      // sound ends instead.
      if (sourceSamplesThisPass_ == 0) return true;
      Rewind();
    } else if (consumed == 0 && produced == 0 && sourceSamplesThisPass_ == decodedBefore) {
      return false;  // a decoder that makes no progress would spin here forever
    }
    if (queue_.Count() >= kQueueLimit) return true;
  }
}

}  // namespace vocilex

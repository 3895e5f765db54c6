/*
 * Keeps the header flags that show who holds a buffer, and tells the owner when one comes back. A
 * header goes from prepared (0x02) to queued (0x12) to done (0x03), and may then be queued again.
 */
#include "platform/wave/wave_driver.h"

namespace vocilex::wave {

WaveResult WaveStream::Prepare(WaveHeader* header) {
  if (!header || !header->data || header->bufferLength == 0) return kWaveInvalidParam;
  header->flags.fetch_or(kHeaderPrepared, std::memory_order_acq_rel);
  return kWaveOk;
}

WaveResult WaveStream::Unprepare(WaveHeader* header) {
  if (!header) return kWaveInvalidParam;
  // Clearing the flag now would unprepare a buffer the driver still holds.
  if (header->IsInQueue()) return kWaveStillPlaying;
  header->flags.fetch_and(~kHeaderPrepared, std::memory_order_acq_rel);
  return kWaveOk;
}

WaveResult WaveStream::CheckQueueable(const WaveHeader* header, Direction wanted) const {
  if (direction_ != wanted || !header) return kWaveInvalidParam;
  const uint32_t flags = header->flags.load(std::memory_order_acquire);
  // An unprepared header is reported as such before its queue state is looked at.
  if (!(flags & kHeaderPrepared)) return kWaveUnprepared;
  if (flags & kHeaderInQueue) return kWaveStillPlaying;
  return kWaveOk;
}

void WaveStream::MarkQueued(WaveHeader* header) {
  uint32_t flags = header->flags.load(std::memory_order_relaxed);
  header->flags.store((flags & ~kHeaderDone) | kHeaderInQueue, std::memory_order_release);
}

void WaveStream::Complete(WaveHeader* header) {
  uint32_t flags = header->flags.load(std::memory_order_relaxed);
  // The flags change before the notification, so an owner woken by it already sees the buffer as
  // done.
  header->flags.store((flags & ~kHeaderInQueue) | kHeaderDone, std::memory_order_release);
  if (callback_.sink) {
    callback_.sink->Post(direction_ == Direction::Input ? kMsgInputData : kMsgOutputDone, header);
  } else if (callback_.event) {
    callback_.event->Set();
  }
}

void WaveStream::NotifyOwner() {
  if (callback_.event) callback_.event->Set();
}

}  // namespace vocilex::wave

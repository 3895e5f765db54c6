// Recording of VcxIOStream: the user's side (the virtual card's block after mixing) mixed
// with the chat program's sound captured from "Vocilex Output".

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audio/base/log.h"
#include "audio/codec/sample_mix.h"
#include "audio/codec/wav_writer.h"
#include "service/pipeline/vcx_io_stream.h"

namespace vocilex {

void VcxIOStream::RecStart() {
  skipLeadingQuiet = true;
  recording = true;
}

void VcxIOStream::RecStop() { recording = false; }

bool VcxIOStream::RecSave(const std::string& path) {
  recording = false;
  std::lock_guard lock(recordLock_);
  if (path.empty()) {
    recorded_.Clear();
    recordingInQueue_.Clear();
    return false;
  }
  SampleBuffer joined;
  recorded_.Concat(joined);
  const bool written = ACSaveBufferToWav(joined, path);
  // A recording that could not be written is kept: the user can still save it elsewhere.
  if (written) {
    recorded_.Clear();
    recordingInQueue_.Clear();
  }
  return written;
}

uint32_t VcxIOStream::RecordedSamples() {
  std::lock_guard lock(recordLock_);
  return recorded_.Total();
}

void VcxIOStream::ProcessRecordingIn(PaBufferInfo* buffer) {
  if (!recordingInBuf_) return;
  const uint32_t bytes = std::min(buffer->bytesUsed, workBytes_ / 2) & ~1u;
  std::memcpy(recordingInBuf_.get(), buffer->data, bytes);
  std::memset(reinterpret_cast<char*>(recordingInBuf_.get()) + bytes, 0, workBytes_ - bytes);
  if (recording) {
    std::unique_lock lock(recordLock_, std::try_to_lock);
    if (lock.owns_lock()) recordingInQueue_.Add(recordingInBuf_.get(), bytes / 2);
  }
  int action = kRingNone;
  const int samples = recordingOut_.RingControl(recordingInBuf_.get(), static_cast<int>(bytes / 2), &action);
  const uint32_t outBytes = std::min(static_cast<uint32_t>(samples) * 2, workBytes_);
  recordingOut_.Write(recordingInBuf_.get(), outBytes, 0);
}

void VcxIOStream::RecordBlock(const int16_t* samples, uint32_t bytes) {
  if (!recording || !recordingMixBuf_) return;
  std::unique_lock lock(recordLock_, std::try_to_lock);
  if (!lock.owns_lock()) return;  // RecSave is taking the recording
  stageText_ = "Recording";
  const uint32_t k = std::min(bytes, workBytes_) / 2;
  int16_t* mix = recordingMixBuf_.get();
  std::memset(mix, 0, k * 2);
  recordingInQueue_.Read(mix, k);
  MixAddSaturated(mix, samples, k);

  uint32_t first = 0;
  if (skipLeadingQuiet) {
    const int threshold = recMinVol * 327;
    while (first < k && std::abs(static_cast<int>(mix[first])) <= threshold) ++first;
    if (first < k) skipLeadingQuiet = false;
  }
  if (first < k) recorded_.Append(mix + first, k - first);
  stageText_ = "";
}

}  // namespace vocilex

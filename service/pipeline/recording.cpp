// Recording of VcxIOStream: the user's side (the virtual card's block after mixing) mixed
// with the chat program's sound captured from "Vocilex Output". The engine thread only hands
// the blocks to the recorder, which builds the recording on its own thread.

#include <algorithm>
#include <cstring>

#include "service/pipeline/vcx_io_stream.h"

namespace vocilex {

void VcxIOStream::RecStart() { recorder_.Start(); }

void VcxIOStream::RecStop() { recorder_.Stop(); }

bool VcxIOStream::RecSave(const std::string& path) { return recorder_.Save(path); }

uint32_t VcxIOStream::RecordedSamples() { return recorder_.Samples(); }

void VcxIOStream::ProcessRecordingIn(PaBufferInfo* buffer) {
  if (!recordingInBuf_) return;
  const uint32_t bytes = std::min(buffer->bytesUsed, workBytes_ / 2) & ~1u;
  std::memcpy(recordingInBuf_.get(), buffer->data, bytes);
  std::memset(reinterpret_cast<char*>(recordingInBuf_.get()) + bytes, 0, workBytes_ - bytes);
  recorder_.AddIncoming(recordingInBuf_.get(), bytes / 2);
  int action = kRingNone;
  const int samples = recordingOut_.RingControl(recordingInBuf_.get(), static_cast<int>(bytes / 2), &action);
  const uint32_t outBytes = std::min(static_cast<uint32_t>(samples) * 2, workBytes_);
  recordingOut_.Write(recordingInBuf_.get(), outBytes, 0);
}

void VcxIOStream::RecordBlock(const int16_t* samples, uint32_t bytes) {
  if (!recording) return;
  stageText_ = "Recording";
  recorder_.AddOutgoing(samples, std::min(bytes, workBytes_) / 2, recMinVol);
  stageText_ = "";
}

}  // namespace vocilex

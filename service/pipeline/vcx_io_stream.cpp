// VcxIOStream: construction, the engine and the five streams.

#include "service/pipeline/vcx_io_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "audio/base/log.h"
#include "audio/engine/pa_error.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_host_settings.h"
#include "service/pipeline/ring_log.h"

namespace vocilex {

namespace {

// Does not own the pipeline: nothing is deleted through this pointer, so whoever registers a
// stream must clear it before that stream is destroyed.
std::atomic<VcxIOStream*> instance{nullptr};

struct StreamRole {
  const char* name;
  bool output;
};
// Restart indexes this table with the stream type, so the rows must stay in the order of
// VcxStreamType, 0 to 4.
constexpr StreamRole kRoles[] = {
    {"monitor", true}, {"virtual", true}, {"input", false}, {"recording in", false}, {"recording out", true},
};

// A failure is logged and gives null instead of stopping construction, so EmoticEvent() or
// OsciEvent() can return null for the life of the object.
std::unique_ptr<wave::WaveEvent> CreateGlobalEvent(const char* failureText) {
  auto event = std::make_unique<wave::WaveEvent>();
  if (event->Valid()) return event;
  LogError("%s", failureText);
  return nullptr;
}

}  // namespace

VcxIOStream::VcxIOStream()
    : emoticEvent_(CreateGlobalEvent("could not create emotic event")),
      osciEvent_(CreateGlobalEvent("could not create osci event")),
      ringLogFile_(std::make_unique<RingLog>()) {
  // The chains are created once and stay until destruction, so Chain() returns null only for a
  // slot number out of range.
  for (auto& chain : effectSlots_) chain = std::make_unique<VstEffectChain>();
}

VcxIOStream::~VcxIOStream() {
  // Streams first (the engine thread takes their buffers back), then the engine; after that no
  // block runs over the slots that are going away.
  CloseAll();
  PortAudio::StopEngine();
  for (SoundSlot& slot : backSounds_) CloseSlot(slot);
  for (SoundSlot& slot : funSounds_) CloseSlot(slot);
  for (auto& chain : effectSlots_) chain->UnLoadAll();
}

VcxIOStream* VcxIOStream::GetInstance() { return instance.load(); }
void VcxIOStream::SetInstance(VcxIOStream* stream) { instance.store(stream); }

VstEffectChain* VcxIOStream::Chain(int slot) {
  return slot >= 0 && slot < kEffectSlotCount ? effectSlots_[slot].get() : nullptr;
}

// Takes no lock itself: the unload methods call it with the lock of the slot's kind held, and the
// destructor calls it once the engine has stopped.
void VcxIOStream::CloseSlot(SoundSlot& slot) {
  slot.monitorSide.Close();
  slot.virtualSide.Close();
  slot.monitorSide.playing = false;
  slot.virtualSide.playing = false;
}

bool VcxIOStream::StartEngine() {
  LogEnter("VcxIOStream::StartEngine");
  const bool started = PortAudio::StartEngine(kPaEventMode) == kPaSuccess;
  LogLeaveBool("VcxIOStream::StartEngine", started);
  return started;
}

// The sounds go through the unload methods and not straight through CloseSlot as in the
// destructor, because the object lives on: the stored names and the playing bits must be cleared
// too. Those methods take the slot locks themselves, so no slot lock may be held here.
void VcxIOStream::StopEngine() {
  LogEnter("VcxIOStream::StopEngine");
  CloseAll();
  PortAudio::StopEngine();
  for (int slot = 0; slot < kBackSoundSlotCount; ++slot) BsUnLoad(slot);
  EmsUnLoadFrom(0);
  EffUnLoadAll();
  LogLeave("VcxIOStream::StopEngine");
}

void VcxIOStream::SetStreamParams(uint32_t bits, uint32_t rate, uint32_t bufferMs, uint32_t bufferCount,
                                  uint32_t ringMinMs, uint32_t ringMaxMs, bool ringLog, bool stretchLog) {
  sampleRate_ = rate;
  bitsPerSample_ = static_cast<uint16_t>(bits);
  bufferMs_ = static_cast<uint16_t>(bufferMs);
  bufferCount_ = static_cast<uint16_t>(bufferCount);
  // Bits times samples, divided by 8, gives bytes: 16 bits and 882 samples make 1764.
  bytesPerBuffer_ = static_cast<uint16_t>(bits * MsToSamples(bufferMs, rate) / 8);

  ringMinSamples_ = MsToSamples(ringMinMs, rate);
  ringMaxSamples_ = MsToSamples(ringMaxMs, rate);
  if (ringMinSamples_ > ringMaxSamples_) ringMaxSamples_ = MsToSamples(bufferMs + ringMinMs, 44100);
  monitorOut_.SetRing(ringMinSamples_, ringMaxSamples_, stretchLog ? "monitore" : "");
  virtualOut_.SetRing(ringMinSamples_, ringMaxSamples_, stretchLog ? "virtual" : "");
  recordingOut_.SetRing(ringMinSamples_, ringMaxSamples_, "");

  ringLog_ = ringLog;
  // Callers close the streams first (CloseAll), so no block is using the old buffers.
  FreeWorkBuffers();
  // Has to follow the assignments above: the fade length is worked out from sampleRate_ and the
  // buffers from ringMinSamples_.
  AllocWorkBuffers(ringMinSamples_, bufferMs);
  VstSetBlockSizeHint(MsToSamples(bufferMs, rate));
}

// Sizes every work buffer for the larger of twice the ring minimum and twice one block at 44100
// Hz. With a ring minimum of 2000 samples and a block of 882, that is max(4000, 1764) = 4000
// samples, so workBytes_ is 8000. The doubling leaves room for ring control to lengthen a block:
// ProcessRecordingIn fills at most half of its buffer before calling RingControl.
void VcxIOStream::AllocWorkBuffers(uint32_t ringMinSamples, uint32_t bufferMs) {
  const uint32_t samples = std::max(2 * ringMinSamples, 2 * MsToSamples(bufferMs, 44100));
  workBytes_ = 2 * samples;
  workMs_ = SamplesToMs(samples, 44100);
  for (auto* buffer : {&monitorBuf_, &virtualBuf_, &recordingInBuf_, &dryBuf_}) {
    buffer->reset(new int16_t[samples]());
  }
  fadeSamples_ = MsToSamples(kEffectFadeMs, sampleRate_ != 0 ? sampleRate_ : 44100);
  // The sounds mix at most one work buffer per block; their scratch is sized now.
  std::lock_guard backLock(backSoundLock_);
  // Both slot locks are held together here, background first; code that needs both must take them
  // in the same order or it can deadlock.
  std::lock_guard funLock(funSoundLock_);
  for (SoundSlot& slot : backSounds_) slot.PrepareMix(samples);
  for (SoundSlot& slot : funSounds_) slot.PrepareMix(samples);
}

// Zero in workBytes_ is also the sign that no buffers exist: Restart then refuses to open outputs,
// and TakeOrReadSound leaves out preparing the mix.
void VcxIOStream::FreeWorkBuffers() {
  for (auto* buffer : {&monitorBuf_, &virtualBuf_, &recordingInBuf_, &dryBuf_}) buffer->reset();
  workBytes_ = 0;
  workMs_ = 0;
}

// Closes the stream before opening it again, so after a failed open it stays closed and the old
// device is not resumed. A true result says that the open succeeded, not that the start did. An
// unknown type is ignored and also reports true.
bool VcxIOStream::Restart(int type, int device) {
  LogEnter("VcxIOStream::Restart", "SteamType=%d, device=%d", type, device);
  if (type < kStreamMonitor || type > kStreamRecordingOut) {
    LogLeave("VcxIOStream::Restart");
    return true;
  }
  const StreamRole& role = kRoles[type];
  // The monitor and virtual outputs are fed from microphone blocks, so the input must be open
  // first; the recording output does not depend on it.
  if ((type == kStreamMonitor || type == kStreamVirtual) && (input_.GetHandle() == nullptr || workBytes_ == 0)) {
    LogError("Input sound card is not stared! Input stream have to start first");
    return false;
  }
  // Outputs need work buffers too: a stream without them would be written from nothing.
  if (role.output && workBytes_ == 0) {
    LogError("Open %s sound card error: %s", role.name, PaErrorText(kPaBufferError).c_str());
    return false;
  }

  int result = kPaSuccess;
  switch (type) {
    case kStreamMonitor:
    case kStreamVirtual:
    case kStreamRecordingOut: {
      PaStreamOut& stream = type == kStreamMonitor ? monitorOut_ : type == kStreamVirtual ? virtualOut_ : recordingOut_;
      stream.Close();
      // Outputs get buffers of workMs_, while the inputs below use bufferMs_: after ring control a
      // block can be longer than the one captured, up to workBytes_.
      result = stream.Open(device, bitsPerSample_, sampleRate_, workMs_, bufferCount_, this);
      if (result == kPaSuccess) stream.Start();
      break;
    }
    default: {
      PaStreamIn& stream = type == kStreamInput ? input_ : recordingIn_;
      stream.Close();
      result = stream.Open(device, bitsPerSample_, sampleRate_, bufferMs_, bufferCount_, this);
      if (result == kPaSuccess) stream.Start();  // a failed start is logged by the stream
      break;
    }
  }
  if (result != kPaSuccess) {
    LogError("Open %s sound card error: %s", role.name, PaErrorText(result).c_str());
    return false;
  }
  LogLeave("VcxIOStream::Restart");
  return true;
}

void VcxIOStream::CloseStream(int type) {
  switch (type) {
    case kStreamMonitor: monitorOut_.Close(); break;
    case kStreamVirtual: virtualOut_.Close(); break;
    case kStreamInput: input_.Close(); break;
    case kStreamRecordingIn: recordingIn_.Close(); break;
    case kStreamRecordingOut: recordingOut_.Close(); break;
    default: break;
  }
}

// The buffers are freed last, since the engine thread may use them until the streams are closed.
// Afterwards no output can be restarted until SetStreamParams or AllocWorkBuffers has allocated
// them again.
void VcxIOStream::CloseAll() {
  LogPoint("VcxIOStream::CloseAll");
  monitorOut_.Close();
  virtualOut_.Close();
  input_.Close();
  recordingIn_.Close();
  recordingOut_.Close();
  FreeWorkBuffers();
}

int VcxIOStream::GetStreamDevice(int type) {
  PaStream* stream = type == kStreamMonitor   ? static_cast<PaStream*>(&monitorOut_)
                     : type == kStreamVirtual ? static_cast<PaStream*>(&virtualOut_)
                     : type == kStreamInput   ? static_cast<PaStream*>(&input_)
                                              : nullptr;
  // The stream objects are members and exist even when closed, so it is the null handle that marks
  // a closed stream.
  if (stream == nullptr || stream->GetHandle() == nullptr) return kPaNoDevice;
  return stream->GetDevice();
}

// The two recording streams are asked directly because GetStreamHandle returns null for them even
// when they are open.
bool VcxIOStream::StreamOpen(int type) {
  switch (type) {
    case kStreamRecordingIn: return recordingIn_.GetHandle() != nullptr;
    case kStreamRecordingOut: return recordingOut_.GetHandle() != nullptr;
    default: return GetStreamHandle(type) != nullptr;
  }
}

wave::WaveStream* VcxIOStream::GetStreamHandle(int type) {
  switch (type) {
    case kStreamMonitor: return monitorOut_.GetHandle();
    case kStreamVirtual: return virtualOut_.GetHandle();
    case kStreamInput: return input_.GetHandle();
    default: return nullptr;
  }
}

uint32_t VcxIOStream::SkippedBlocks(int type) const {
  switch (type) {
    case kStreamMonitor: return monitorOut_.SkippedBlocks();
    case kStreamVirtual: return virtualOut_.SkippedBlocks();
    case kStreamRecordingOut: return recordingOut_.SkippedBlocks();
    default: return 0;
  }
}

// Only reports: a lost stream stays open, and appears in each later call, until it is closed or
// restarted. Streams that are not open are passed over.
std::vector<int> VcxIOStream::LostStreams() {
  const std::pair<int, const PaStream*> streams[] = {{kStreamMonitor, &monitorOut_},
                                                     {kStreamVirtual, &virtualOut_},
                                                     {kStreamInput, &input_},
                                                     {kStreamRecordingIn, &recordingIn_},
                                                     {kStreamRecordingOut, &recordingOut_}};
  std::vector<int> lost;
  for (const auto& [type, stream] : streams) {
    const wave::WaveStream* handle = stream->GetHandle();
    if (handle != nullptr && handle->DeviceLost()) lost.push_back(type);
  }
  return lost;
}

// Both inputs were opened with this object as their callback target, so the owner of the buffer
// decides the path. A buffer that neither owns is ignored.
void VcxIOStream::OnInputData(PaBufferInfo* buffer) {
  if (input_.OwnsBuffer(buffer)) {
    ProcessBlock(buffer);
  } else if (recordingIn_.OwnsBuffer(buffer)) {
    ProcessRecordingIn(buffer);
  }
}

void VcxIOStream::OnOutputDone(PaBufferInfo*) {}

void VcxIOStream::OnCallbackException(uint32_t message) {
  // stageText_ is empty outside a marked stage, as RecordBlock leaves it when done, so a fault
  // elsewhere logs nothing here.
  if (message == kPaMsgInputData && stageText_[0] != '\0') {
    LogException("Audio input exception info: %s%s", stageText_, stageEffectName_);
  }
}

}  // namespace vocilex

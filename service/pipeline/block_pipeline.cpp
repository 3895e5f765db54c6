// The per-block pipeline of VcxIOStream. Engine thread; what each step may wait for is said
// in vcx_io_stream.h.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>

#include "audio/base/log.h"
#include "audio/codec/sample_mix.h"
#include "audio/vst/vcx_vst_effect.h"
#include "service/pipeline/ring_log.h"
#include "service/pipeline/vcx_io_stream.h"

namespace vocilex {

namespace {

// The first block of a process run waits a little, so the outputs have started before the
// first ring control measures their queues. Once per process: restarts do not wait again.
std::atomic<bool> firstBlockHandled{false};
constexpr auto kFirstBlockDelay = std::chrono::milliseconds(75);

}  // namespace

void VcxIOStream::ProcessBlock(PaBufferInfo* buffer) {
  if (restartPending) return;  // the block is lost until the streams are restarted
  stageText_ = "Begin";
  if (!firstBlockHandled.exchange(true)) std::this_thread::sleep_for(kFirstBlockDelay);

  const bool client = clientConnected;
  const bool monitorEnabled = monitorOn && (listenMode == 0 || activeEffect != kNoSlot);
  const uint16_t volume = monitorVolume;
  auto* block = reinterpret_cast<int16_t*>(buffer->data);
  // Never more than the work buffers hold (they are at least twice an input buffer, so the
  // ring control below has room to lengthen the block).
  const uint32_t n = std::min(buffer->bytesUsed, workBytes_ / 2) & ~1u;
  if (n == 0 || !virtualBuf_) {
    stageText_ = "";
    return;
  }

  if (client) ApplyEffects(block, n);

  std::memset(virtualBuf_.get(), 0, workBytes_);
  std::memset(monitorBuf_.get(), 0, workBytes_);
  std::memcpy(virtualBuf_.get(), block, n);
  if (monitorEnabled && volume != 0) std::memcpy(monitorBuf_.get(), block, n);

  uint32_t monitorBytes = n;
  uint32_t virtualBytes = n;
  const char* monitorAction = "";
  const char* virtualAction = "";

  stageText_ = "Stretch mon";
  if (client && monitorOut_.IsStarted()) {
    int action = kRingNone;
    monitorBytes =
        2 * static_cast<uint32_t>(monitorOut_.RingControl(monitorBuf_.get(), static_cast<int>(n / 2), &action));
    monitorAction = RingActionText(action);
  }
  stageText_ = "Stretch vsc";
  if (client && virtualOut_.IsStarted()) {
    int action = kRingNone;
    virtualBytes =
        2 * static_cast<uint32_t>(virtualOut_.RingControl(virtualBuf_.get(), static_cast<int>(n / 2), &action));
    virtualAction = RingActionText(action);
  }
  monitorBytes = std::min(monitorBytes, workBytes_);
  virtualBytes = std::min(virtualBytes, workBytes_);

  stageText_ = "";
  if (client) {
    MixSounds(virtualBuf_.get(), virtualBytes / 2, monitorBuf_.get(), monitorBytes / 2);
    WriteOsci(virtualBuf_.get(), virtualBytes, n / 2);
  }

  if (ringLog_) WriteRingLog(n, monitorBytes, virtualBytes, monitorAction, virtualAction);

  stageText_ = "Writting mon";
  const int monitorResult = client ? monitorOut_.Write(monitorBuf_.get(), monitorBytes, 0) : kPaSuccess;
  stageText_ = "Writting vsc";
  // Always: without a client the chat program still hears the plain microphone.
  const int virtualResult = virtualOut_.Write(virtualBuf_.get(), virtualBytes, 0);

  RecordBlock(virtualBuf_.get(), virtualBytes);

  if (monitorResult == kPaNoDriver || virtualResult == kPaNoDriver) {
    stageText_ = "Stop driver";
    restartPending = true;
    // Only marks the stream stopped and hands its buffers back; the restart reopens it.
    input_.Stop();
  }
  stageText_ = "";
}

void VcxIOStream::ApplyEffects(int16_t* block, uint32_t bytes) {
  // A busy lock passes the block dry but leaves what was heard as it was: a chain that goes
  // on unchanged after the block still has its voice under way and needs no fade.
  std::unique_lock lock(effectLock_, std::try_to_lock);
  if (!lock.owns_lock()) return;  // a load or a parameter change is under way: pass dry
  stageText_ = "Effect: ";
  const int slot = activeEffect;
  VstEffectChain* chain = Chain(slot);
  if (chain == nullptr || !chain->Get(0)->IsLoaded()) {
    heardSlot_ = kNoSlot;
    stageText_ = "";
    return;
  }
  if (slot != heardSlot_ || chainChanges_[slot] != heardChanges_) {
    heardSlot_ = slot;
    heardChanges_ = chainChanges_[slot];
    fadeDone_ = 0;
  }
  const uint32_t samples = bytes / 2;
  const bool fading = fadeDone_ < fadeSamples_ && dryBuf_ && bytes <= workBytes_;
  if (fading) std::memcpy(dryBuf_.get(), block, bytes);
  for (int kind = 0; kind < kVstKindCount; ++kind) {
    VcxVstEffect* member = chain->Get(kind);
    stageEffectName_ = member->FileName().c_str();
    member->Process(block, bytes);
  }
  if (fading) {
    for (uint32_t i = 0; i < samples && fadeDone_ < fadeSamples_; ++i, ++fadeDone_) {
      const float wet = static_cast<float>(fadeDone_) / static_cast<float>(fadeSamples_);
      const float mixed = static_cast<float>(dryBuf_[i]) * (1.0f - wet) + static_cast<float>(block[i]) * wet;
      block[i] = static_cast<int16_t>(std::clamp(mixed, -32768.0f, 32767.0f));
    }
  }
  stageEffectName_ = "";
  stageText_ = "";
}

void VcxIOStream::MixSounds(int16_t* virtualBlock, uint32_t virtualSamples, int16_t* monitorBlock,
                            uint32_t monitorSamples) {
  stageText_ = "Mixing";
  // Before any sound is added: the sounds in the monitor do not follow the monitor volume.
  ScaleVolume(monitorBlock, monitorSamples, monitorVolume);

  const int back = activeBackSound;
  if (ValidSoundSlot(back, kBackSoundSlotCount)) {
    std::unique_lock lock(backSoundLock_, std::try_to_lock);
    if (lock.owns_lock()) {
      backSounds_[back].monitorSide.MixInto(monitorBlock, monitorSamples);
      backSounds_[back].virtualSide.MixInto(virtualBlock, virtualSamples);
    }
  }

  std::unique_lock lock(funSoundLock_, std::try_to_lock);
  if (lock.owns_lock()) {
    const uint64_t playing = funSoundsPlaying_.load(std::memory_order_relaxed);
    const uint64_t onMonitor = funSoundsOnMonitor_.load(std::memory_order_relaxed);
    for (int slot = 0; slot < kFunSoundSlotCount; ++slot) {
      SoundSlot& sound = funSounds_[slot];
      // The two sides can run out in different blocks (their ring control lengthens or
      // shortens blocks apart); only the first to run out signals the end.
      const bool monitorDone = sound.monitorSide.IsFinished();
      const bool virtualDone = sound.virtualSide.IsFinished();
      bool ended = false;
      if (!monitorDone) {
        sound.monitorSide.MixInto(monitorBlock, monitorSamples);
        ended = sound.monitorSide.IsFinished();
      }
      if (!virtualDone) {
        sound.virtualSide.MixInto(virtualBlock, virtualSamples);
        if (sound.virtualSide.IsFinished()) ended = true;
      }
      if (ended && !monitorDone && !virtualDone) {
        // The slot is noted for the event thread, which logs it; this thread does no file I/O.
        endedFunSounds_.fetch_or(uint64_t{1} << slot);
        if (emoticEvent_) emoticEvent_->Set();
      }
      // The end is signalled once, when the first side runs out (ring control lengthens the
      // two sides' blocks apart): from then on the slot counts as ended, or the window, which
      // asks on that signal, would show it playing until the user clicks it.
      if ((playing & SlotBit(slot)) && !(sound.monitorSide.IsPlaying() && !sound.virtualSide.IsFinished())) {
        funSoundsPlaying_.fetch_and(~SlotBit(slot));
      }
      if ((onMonitor & SlotBit(slot)) && !sound.monitorSide.IsPlaying()) funSoundsOnMonitor_.fetch_and(~SlotBit(slot));
    }
  }
  stageText_ = "";
}

void VcxIOStream::WriteOsci(const int16_t* samples, uint32_t bytes, uint32_t blockSamples) {
  if (!osciEvent_ || bytes == 0) return;
  const uint32_t period = MsToSamples(kOsciSignalMs, sampleRate_);
  // Digital silence (a muted or absent microphone) draws the bare zero line, as no data does:
  // while nothing else came since the last signal it is only counted, and nobody is woken for
  // it. A sound within the same tenth of a second takes that silence in first, so that the
  // picture keeps its time scale.
  static constexpr int16_t kSilence[8192] = {};
  const uint32_t count = bytes / 2;
  const bool silent = std::all_of(samples, samples + count, [](int16_t sample) { return sample == 0; });
  if (!osciSoundSinceSignal_ && silent) {
    osciSilenceHeld_ = std::min<uint32_t>(osciSilenceHeld_ + count, std::size(kSilence));
    if (osciSamplesSinceSignal_ < period) osciSamplesSinceSignal_ += blockSamples;
    if (osciSamplesSinceSignal_ >= period) osciSamplesSinceSignal_ = osciSilenceHeld_ = 0;
    return;
  }
  stageText_ = "writing osci";
  // A reader busy taking the data costs this block's picture, never a wait.
  if (osciSilenceHeld_ > 0) osciData.TryAdd(kSilence, std::exchange(osciSilenceHeld_, 0) * 2);
  const bool added = osciData.TryAdd(samples, bytes);
  stageText_ = "";
  if (!added) return;
  osciSoundSinceSignal_ = true;
  // Paced by the microphone's time, which ring control does not stretch.
  if (osciSamplesSinceSignal_ < period) osciSamplesSinceSignal_ += blockSamples;
  if (osciSamplesSinceSignal_ < period || !osciRequested_.exchange(false)) return;
  osciSamplesSinceSignal_ = 0;
  osciSoundSinceSignal_ = false;
  osciEvent_->Set();
}

void VcxIOStream::WriteRingLog(uint32_t inputBytes, uint32_t monitorBytes, uint32_t virtualBytes,
                               const char* monitorAction, const char* virtualAction) {
  if (!ringLogFile_->EnsureOpen()) return;
  PaQueueInfo monitor;
  PaQueueInfo virtualCard;
  monitorOut_.GetQueueInfo(monitor);
  virtualOut_.GetQueueInfo(virtualCard);
  char line[160];
  std::snprintf(line, sizeof line, "%u;%u;%u;%u;%u;%u;%u;%u;%u;%s;%s;%u;%u;%u;%u\r\n", monitor.queuedCount,
                virtualCard.queuedCount, monitor.freeBytes, virtualCard.freeBytes, monitor.queuedBytes,
                virtualCard.queuedBytes, inputBytes, monitorBytes, virtualBytes, monitorAction, virtualAction,
                monitorOut_.GetUnderflows(), virtualOut_.GetUnderflows(), monitorOut_.SkippedBlocks(),
                virtualOut_.SkippedBlocks());
  ringLogFile_->WriteLine(line);
}

}  // namespace vocilex

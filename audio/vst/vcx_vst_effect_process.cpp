// VcxVstEffect: the block path from the engine's 16-bit samples through processReplacing.
#include <algorithm>
#include <cstring>

#include "audio/base/log.h"
#include "audio/base/text_format.h"
#include "audio/vst/plugin_watchdog.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_fault_report.h"
#include "audio/vst/vst_sample_convert.h"
#include "platform/faultguard/fault_guard.h"

namespace vocilex {

namespace {
// Size of the fault text of the processing guard.
constexpr size_t kProcessFaultTextSize = 500;
}  // namespace

void VcxVstEffect::Process(int16_t* samples, uint32_t bytes) {
  if (effect_ == nullptr || !isOn_ || bytes == 0) return;
  const uint32_t frames = bytes / 2;
  // Prepared at load for every engine-sized block; only a larger one allocates here.
  if (frames > floatIn_.size()) PrepareBuffers(frames);
  Int16ToFloat(floatIn_.data(), samples, frames);
  std::fill_n(floatOut_.data(), frames, 0.0f);
  ProcessFloat(floatIn_.data(), floatOut_.data(), frames);
  FloatToInt16(samples, floatOut_.data(), frames);
}

bool VcxVstEffect::ProcessFloat(const float* in, float* out, uint32_t frames) {
  if (!isOn_) return false;
  if (frames == 0) return true;
  if (frames > scratchFrames_) AllocChannelBuffers(frames);
  ResizeBlockSize(frames);
  // Channels 1.. are silence; a plug-in that wrote into them last time must not be heard.
  for (int channel = 1; channel < numInputs_; ++channel) std::fill_n(inputs_[channel], frames, 0.0f);
  inputs_[0] = const_cast<float*>(in);
  outputs_[0] = out;
  // Not processed (busy, or no replacing process): the dry block passes. The plug-in has not
  // spoken, so its silent start goes on.
  if (EffProcessReplacing(inputs_.data(), outputs_.data(), frames))
    FillSilentStart(in, out, frames);
  else
    std::copy_n(in, frames, out);
  inputs_[0] = nullptr;
  outputs_[0] = nullptr;
  return true;
}

bool VcxVstEffect::EffProcessReplacing(float** inputs, float** outputs, uint32_t frames) {
  if (effect_ == nullptr || (effect_->flags & effFlagsCanReplacing) == 0 || effect_->processReplacing == nullptr)
    return false;
  std::unique_lock<std::recursive_mutex> guard(lock, std::try_to_lock);
  if (!guard.owns_lock()) return false;
  if (effect_ == nullptr) return false;
  if (frames == 0) return true;
  FaultRecord fault;
  AEffect* effect = effect_;
  const auto count = static_cast<VstInt32>(frames);
  WatchedPluginCall watch(WatchedPluginCall::kEngineThread, baseName_.c_str(), "processReplacing");
  if (RunGuarded([&] { effect->processReplacing(effect, inputs, outputs, count); }, fault)) return true;
  char faultText[kProcessFaultTextSize];
  FormatExceptionText(fault, faultText, sizeof faultText);
  FaultInCall("VcxVstEffect::EffProcessReplacing", faultText);
}

// Ends the process after a fault in plug-in code. The plug-in is forgotten without being
// unloaded: unloading runs its code again, which could fault once more and lose the record.
void VcxVstEffect::FaultInCall(const char* function, const char* faultText) {
  char text[kProcessFaultTextSize];
  LogException("%s(): %s. Module: %s", function, faultText, path_.c_str());
  FormatEffectFailureText(text, sizeof text, baseName_);
  ShowVstFaultBox(text, VstFaultBoxStyle::kTopmost);
  effect_ = nullptr;
  EndAfterPluginFault(text);
}

void VcxVstEffect::SetBlockSize(uint32_t frames) {
  if (frames <= blockSize_) return;
  LogPoint("VcxVstEffect::SetBlockSize", "New block size: %u", frames);
  ResizeBlockSize(frames);
}

// The block-size change without the trace line, for the audio thread.
void VcxVstEffect::ResizeBlockSize(uint32_t frames) {
  if (frames <= blockSize_) return;
  blockSize_ = frames;
  Dispatch(effMainsChanged, 0, 0, nullptr, 0.0f);
  Dispatch(effSetBlockSize, 0, frames, nullptr, 0.0f);
  Dispatch(effMainsChanged, 0, 1, nullptr, 0.0f);
}

void VcxVstEffect::PrepareBuffers(uint32_t frames) {
  if (floatIn_.size() < frames) {
    floatIn_.assign(frames, 0.0f);
    floatOut_.assign(frames, 0.0f);
  }
  AllocChannelBuffers(frames);
}

void VcxVstEffect::AllocChannelBuffers(uint32_t frames) {
  if (numInputs_ <= 0 || numOutputs_ <= 0 || frames <= scratchFrames_) return;
  inputs_.assign(static_cast<size_t>(numInputs_), nullptr);
  outputs_.assign(static_cast<size_t>(numOutputs_), nullptr);
  // Channel 0 of each side is the caller's block; the others get buffers of their own.
  scratch_.assign(static_cast<size_t>(numInputs_ - 1 + numOutputs_ - 1), std::vector<float>(frames, 0.0f));
  size_t next = 0;
  for (int channel = 1; channel < numInputs_; ++channel) inputs_[channel] = scratch_[next++].data();
  for (int channel = 1; channel < numOutputs_; ++channel) outputs_[channel] = scratch_[next++].data();
  scratchFrames_ = frames;
}

void VcxVstEffect::FreeChannelBuffers() {
  scratch_.clear();
  scratch_.shrink_to_fit();
  inputs_.clear();
  outputs_.clear();
  floatIn_ = {};
  floatOut_ = {};
  numInputs_ = 0;
  numOutputs_ = 0;
  scratchFrames_ = 0;
}

// A plug-in with latency passes the dry voice until it produces sound of its own.
void VcxVstEffect::FillSilentStart(const float* dry, float* out, uint32_t frames) {
  if (!silentStart_) return;
  for (uint32_t i = 0; i < frames; ++i) {
    if (out[i] != 0.0f) {
      silentStart_ = false;
      return;
    }
    out[i] = dry[i];
  }
}

}  // namespace vocilex

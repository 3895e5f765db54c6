/*
 * Loads a plug-in's shared library and plays the host for it in tests. The constructor finds the
 * entry point and obtains the AEffect record; after that, calls go out through the record's
 * function pointers, and the plug-in's own calls come back through hostCallback to answerHost,
 * which logs and answers them. A failed load leaves effect_ null and a reason in error_, and later
 * calls then do nothing or return zeros and empty texts. The destructor shuts the effect down
 * before it unloads the library.
 */
#include "platform/vst/harness/plugin_harness.h"

#include <dlfcn.h>

#include <cstddef>

namespace vocilex::vsttest {
namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

// The harness being loaded: the entry point calls the host before the effect exists.
thread_local PluginHarness* loadingHarness = nullptr;

}  // namespace

PluginHarness::PluginHarness(const std::string& path, VstIntPtr versionAnswer) : versionAnswer(versionAnswer) {
  // A steady 4/4 at 120 beats per minute by default; the flags tell the plug-in which fields it
  // may read, so they have to change along with the fields.
  timeInfo.sampleRate = 44100.0;
  timeInfo.tempo = 120.0;
  timeInfo.timeSigNumerator = 4;
  timeInfo.timeSigDenominator = 4;
  timeInfo.flags = kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid;

  // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test; RTLD_LOCAL
  // keeps the plug-in's symbols out of the lookups of libraries loaded later.
  module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module_ == nullptr) {
    const char* reason = dlerror();
    error_ = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown error");
    return;
  }
  auto entry = reinterpret_cast<EntryPoint>(dlsym(module_, "VSTPluginMain"));
  entryName_ = "VSTPluginMain";
  if (entry == nullptr) {
    // Fallback for plug-ins that export only the older entry name.
    entry = reinterpret_cast<EntryPoint>(dlsym(module_, "main"));
    entryName_ = "main";
  }
  if (entry == nullptr) {
    entryName_.clear();
    error_ = path + " exports neither VSTPluginMain nor main";
    return;
  }
  // Set only around the entry call: until user is filled in below, this is the only way
  // hostCallback can find the harness.
  loadingHarness = this;
  effect_ = entry(hostCallback);
  loadingHarness = nullptr;
  if (effect_ == nullptr) {
    error_ = entryName_ + " of " + path + " returned no effect";
    return;
  }
  if (effect_->magic != kEffectMagic) {
    error_ = path + " returned a record without the effect magic";
    // Drops the record so that nothing, the destructor's effClose included, calls through its
    // pointers. The library stays loaded until the destructor.
    effect_ = nullptr;
    return;
  }
  effect_->user = this;
}

// The order matters: switch off if still on, close, then unload, because the plug-in's code must
// stay mapped while it runs. The record is not touched after effClose, since the plug-in may have
// freed it.
PluginHarness::~PluginHarness() {
  if (effect_ != nullptr) {
    if (switchedOn_) dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    effect_ = nullptr;
  }
  if (module_ != nullptr) dlclose(module_);
}

// Uses the harness stored in the record once there is one, and otherwise the one loading on this
// thread. With neither, the host answers 0.
VstIntPtr PluginHarness::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                      float opt) {
  PluginHarness* self =
      effect != nullptr && effect->user != nullptr ? static_cast<PluginHarness*>(effect->user) : loadingHarness;
  return self != nullptr ? self->answerHost(opcode, index, value, ptr, opt) : 0;
}

// Logs the call before answering, so hostCalls also holds opcodes that get 0. The answer hook sees
// only opcodes not handled here; without a hook they get 0.
VstIntPtr PluginHarness::answerHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  hostCalls.push_back({opcode, index, value, opt});
  switch (opcode) {
    case audioMasterAutomate: automations.push_back({index, opt}); return 0;
    case audioMasterVersion: return versionAnswer;
    case audioMasterGetTime: return timeInfoAvailable ? reinterpret_cast<VstIntPtr>(&timeInfo) : 0;
    // 120 beats per minute gives 1200000. As with audioMasterGetTime, clearing timeInfoAvailable
    // makes the host answer that it has no transport.
    case audioMasterTempoAt: return timeInfoAvailable ? static_cast<VstIntPtr>(timeInfo.tempo * 10000.0) : 0;
    default: return answer ? answer(opcode, index, value, ptr, opt) : 0;
  }
}

// Without an effect this returns 0, which looks the same as a plug-in answering 0.
VstIntPtr PluginHarness::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (effect_ == nullptr) return 0;
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

// Rate and block size are sent before the effect is switched on, so its resume can already rely on
// them.
void PluginHarness::start(float sampleRate, VstInt32 blockSize) {
  dispatch(effOpen);
  dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
  dispatch(effSetBlockSize, 0, blockSize);
  resume();
}

// switchedOn_ decides whether the destructor still has to switch off. Sending effMainsChanged
// through dispatch directly does not update it.
void PluginHarness::suspend() {
  dispatch(effMainsChanged, 0, 0);
  switchedOn_ = false;
}

void PluginHarness::resume() {
  dispatch(effMainsChanged, 0, 1);
  switchedOn_ = true;
}

void PluginHarness::setParameter(VstInt32 index, float value) {
  if (effect_ != nullptr) effect_->setParameter(effect_, index, value);
}

float PluginHarness::getParameter(VstInt32 index) {
  return effect_ != nullptr ? effect_->getParameter(effect_, index) : 0.0f;
}

// Texts come back in a generous zeroed buffer: a plug-in that writes past the published
// lengths is not the harness's concern, a test compares what it wrote.
std::string PluginHarness::textOf(VstInt32 opcode, VstInt32 index, VstIntPtr value) {
  char text[256] = {};
  dispatch(opcode, index, value, text);
  // Ends the text at 255 characters at the latest, even if the plug-in filled the buffer without a
  // terminating zero. If it wrote nothing, the result is empty.
  text[sizeof text - 1] = 0;
  return text;
}

std::string PluginHarness::parameterName(VstInt32 index) { return textOf(effGetParamName, index); }

std::string PluginHarness::parameterLabel(VstInt32 index) { return textOf(effGetParamLabel, index); }

std::string PluginHarness::parameterDisplay(VstInt32 index) { return textOf(effGetParamDisplay, index); }

std::string PluginHarness::programName() { return textOf(effGetProgramName, 0); }

// The category goes in value and the program in index, as effGetProgramNameIndexed expects.
std::string PluginHarness::programNameIndexed(VstInt32 index, VstInt32 category) {
  return textOf(effGetProgramNameIndexed, index, category);
}

std::string PluginHarness::effectName() { return textOf(effGetEffectName, 0); }

std::string PluginHarness::vendorString() { return textOf(effGetVendorString, 0); }

std::string PluginHarness::productString() { return textOf(effGetProductString, 0); }

VstIntPtr PluginHarness::canDo(const std::string& capability) {
  // The opcode takes a non-const pointer, so the plug-in gets a copy and the caller's string stays
  // as it was.
  std::string text = capability;
  return dispatch(effCanDo, 0, 0, text.data());
}

VstIntPtr PluginHarness::sendMidi(const std::vector<VstMidiEvent>& events) {
  // VstEvents ends in a two-entry array that hosts allocate as long as they need.
  const std::size_t count = events.size();
  // sizeof already covers two entries, so five events need room for three more pointers; up to two
  // need none.
  const std::size_t bytes = sizeof(VstEvents) + (count > 2 ? count - 2 : 0) * sizeof(VstEvent*);
  // Allocated in units of max_align_t, rounded up, so that the record at the start is suitably
  // aligned.
  std::vector<std::max_align_t> storage((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
  auto* record = reinterpret_cast<VstEvents*>(storage.data());
  // The copies and the record last only until dispatch returns, so a plug-in has to take what it
  // needs during the call.
  std::vector<VstMidiEvent> copies = events;
  record->numEvents = static_cast<VstInt32>(count);
  record->reserved = 0;
  for (std::size_t i = 0; i < count; ++i) record->events[i] = reinterpret_cast<VstEvent*>(&copies[i]);
  return dispatch(effProcessEvents, 0, 0, record);
}

VstMidiEvent PluginHarness::midi(int status, int data1, int data2, VstInt32 deltaFrames) {
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = deltaFrames;
  // Where char is signed, a status such as 0x90 is stored as -112; the bits are the same, but a
  // reader has to mask with 0xFF.
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1);
  event.midiData[2] = static_cast<char>(data2);
  return event;
}

// Fits both sets to the effect's channel counts and the block length, then collects the channel
// pointers. Missing channels and samples become silence, surplus ones are cut, and existing
// samples stay. Callers must have checked effect_ first.
void PluginHarness::prepareChannels(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                                    VstInt32 frames) {
  const auto inputCount = static_cast<std::size_t>(effect_->numInputs > 0 ? effect_->numInputs : 0);
  const auto outputCount = static_cast<std::size_t>(effect_->numOutputs > 0 ? effect_->numOutputs : 0);
  const auto length = static_cast<std::size_t>(frames > 0 ? frames : 0);
  inputs.resize(inputCount);
  outputs.resize(outputCount);
  inputPointers_.clear();
  outputPointers_.clear();
  for (auto& channel : inputs) {
    channel.resize(length, 0.0f);
    inputPointers_.push_back(channel.data());
  }
  for (auto& channel : outputs) {
    channel.resize(length, 0.0f);
    outputPointers_.push_back(channel.data());
  }
}

void PluginHarness::processReplacing(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                                     VstInt32 frames) {
  // An effect without this entry leaves both buffers as they were, sizes included.
  if (effect_ == nullptr || effect_->processReplacing == nullptr) return;
  prepareChannels(inputs, outputs, frames);
  effect_->processReplacing(effect_, inputPointers_.data(), outputPointers_.data(), frames);
}

void PluginHarness::process(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                            VstInt32 frames) {
  if (effect_ == nullptr || effect_->process == nullptr) return;
  prepareChannels(inputs, outputs, frames);
  // The effect adds to outputs, so samples already there are part of the result; clear them first
  // to see one block alone.
  effect_->process(effect_, inputPointers_.data(), outputPointers_.data(), frames);
}

// The block feeds the first input, further inputs are silent, and only the first output is
// returned. If there is no output, or nothing could be processed, the result is silence of the
// same length.
std::vector<float> PluginHarness::processMono(const std::vector<float>& block) {
  const auto frames = static_cast<VstInt32>(block.size());
  std::vector<std::vector<float>> inputs{block};
  std::vector<std::vector<float>> outputs;
  processReplacing(inputs, outputs, frames);
  return outputs.empty() ? std::vector<float>(block.size(), 0.0f) : outputs[0];
}

}  // namespace vocilex::vsttest

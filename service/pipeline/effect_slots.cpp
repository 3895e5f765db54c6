// Voice-effect slots of VcxIOStream. Service thread; the engine thread only tries the lock.

#include "audio/base/log.h"
#include "audio/vst/vcx_vst_effect.h"
#include "service/pipeline/vcx_io_stream.h"

namespace vocilex {

// Looks the effect up by slot, then by kind, and returns VST_ERR_LOAD without touching anything
// when either is missing. The slot's change count goes up even when Load fails, so a higher count
// does not mean that a plug-in is loaded.
VcxVstErrorNum VcxIOStream::EffLoad(int kind, int slot, const std::string& path) {
  LogEnter("VcxIOStream::EffLoad", "%d, %s", slot, path.c_str());
  VstEffectChain* chain = Chain(slot);
  VcxVstErrorNum result = VST_ERR_LOAD;
  if (chain != nullptr && chain->Get(kind) != nullptr) {
    std::lock_guard lock(effectLock_);
    result = chain->Get(kind)->Load(path);
    ++chainChanges_[slot];
  }
  LogLeave("VcxIOStream::EffLoad", "%s", VcxVstErrorText(result).c_str());
  return result;
}

// Empties the whole chain but leaves activeEffect alone, so an active slot stays selected after
// its effects are gone.
void VcxIOStream::EffUnLoad(int slot) {
  LogEnter("VcxIOStream::EffUnLoad", "%d", slot);
  if (VstEffectChain* chain = Chain(slot)) {
    std::lock_guard lock(effectLock_);
    chain->UnLoadAll();
    ++chainChanges_[slot];
  }
  LogLeave("VcxIOStream::EffUnLoad");
}

void VcxIOStream::EffUnLoadKind(int kind, int slot) {
  LogEnter("VcxIOStream::EffUnLoadKind", "%d, %d", kind, slot);
  VstEffectChain* chain = Chain(slot);
  if (chain != nullptr && chain->Get(kind) != nullptr) {
    std::lock_guard lock(effectLock_);
    chain->Get(kind)->UnLoad();
    ++chainChanges_[slot];
  }
  LogLeave("VcxIOStream::EffUnLoadKind");
}

void VcxIOStream::EffUnLoadAll() {
  // The lock is taken anew for each slot, so the engine thread can get it between two slots.
  for (int slot = 0; slot < kEffectSlotCount; ++slot) EffUnLoad(slot);
}

void VcxIOStream::EffSetActive(int slot) {
  LogPoint("VcxIOStream::EffSetActive", "%d", slot);
  // A slot without a chain selects kNoSlot, the dry voice, instead of keeping the previous choice.
  activeEffect = Chain(slot) != nullptr ? slot : kNoSlot;
}

size_t VcxIOStream::EffSetParams(int kind, int slot, const std::vector<float>& values) {
  LogEnter("VcxIOStream::EffSetParams", "%d, %d", kind, slot);
  VstEffectChain* chain = Chain(slot);
  size_t replaced = 0;
  if (chain != nullptr && chain->Get(kind) != nullptr) {
    // Built before the lock is taken, so that allocating and copying do not lengthen the time the
    // engine thread can fail to get it.
    std::vector<VstParam> params(values.size());
    for (size_t i = 0; i < values.size(); ++i) params[i].value = values[i];
    std::lock_guard lock(effectLock_);
    replaced = chain->Get(kind)->SetParams(params);
    // Some plug-ins start over on new settings (a spectral one with a new frame length).
    ++chainChanges_[slot];
  }
  LogLeave("VcxIOStream::EffSetParams");
  return replaced;
}

std::string VcxIOStream::EffGetPath(int kind, int slot) {
  VstEffectChain* chain = Chain(slot);
  if (chain == nullptr || chain->Get(kind) == nullptr) return {};
  std::lock_guard lock(effectLock_);
  VcxVstEffect* member = chain->Get(kind);
  // The returned string is built before the lock is released. An effect that is not loaded gives
  // the same empty string as a missing slot or kind.
  return member->IsLoaded() ? member->Path() : std::string();
}

}  // namespace vocilex

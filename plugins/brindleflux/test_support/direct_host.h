// A minimal host for tests that call the plug-in from two threads at once: it
// loads the shared object itself and its callback answers only the version (and 0 otherwise),
// like the system's host, keeping no state that two threads could race on.
#pragma once

#include <dlfcn.h>

#include <string>

#include "platform/vst/aeffect.h"

namespace brindleflux::test {

class DirectHost {
 public:
  explicit DirectHost(const std::string& path) {
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) return;
    using Entry = AEffect* (*)(audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(module_, "VSTPluginMain"));
    if (entry != nullptr) effect_ = entry(&DirectHost::Callback);
  }
  ~DirectHost() {
    if (effect_ != nullptr) {
      Dispatch(effMainsChanged, 0, 0);
      Dispatch(effClose);
    }
    if (module_ != nullptr) dlclose(module_);
  }
  DirectHost(const DirectHost&) = delete;
  DirectHost& operator=(const DirectHost&) = delete;

  AEffect* effect() const { return effect_; }

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
  }

  // Open, 44100 Hz, the block size, switched on.
  void Start(VstInt32 block_size) {
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Dispatch(effSetBlockSize, 0, block_size);
    Dispatch(effMainsChanged, 0, 1);
  }

 private:
  static VstIntPtr Callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
  }

  void* module_ = nullptr;
  AEffect* effect_ = nullptr;
};

}  // namespace brindleflux::test

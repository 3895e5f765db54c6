// VcxVstEffect: loading, unloading, the dispatcher, parameters and the host callback.
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstring>

#include "audio/base/log.h"
#include "audio/base/text_format.h"
#include "audio/vst/plugin_watchdog.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_fault_report.h"
#include "audio/vst/vst_host_settings.h"
#include "audio/vst/vst_load_probe.h"
#include "audio/vst/vst_opcode_name.h"
#include "audio/vst/vst_plugin_text.h"
#include "platform/faultguard/fault_guard.h"

namespace vocilex {

namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

// Size of the fault texts of the dispatcher and load guards.
constexpr size_t kFaultTextSize = 321;

std::string cutName(std::string text) {
  Utf8CutCharacters(text, VcxVstEffect::kMaxNameCharacters);
  return text;
}

// "/plugins/robot.v2.so" -> "robot.v2.so"
std::string fileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "robot.v2.so" -> "Robot.v2"; a leading dot does not start an extension.
std::string baseNameOf(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  std::string base = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
  if (!base.empty()) base[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(base[0])));
  return base;
}

// Plug-ins abandoned after a fault while loading: never called or unloaded again, and kept
// here for the life of the process, so they stay accounted for.
struct AbandonedPlugin {
  void* module;
  AEffect* effect;
};
std::mutex abandonedLock;
// Never destroyed: the list must outlive every static destructor.
auto* const abandoned = new std::vector<AbandonedPlugin>;

bool fileExists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

// Folders, FIFOs and devices are no plug-ins; opening a FIFO would wait for a writer for ever.
bool isRegularFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Plug-ins may store more than the convention's 0..1 (a type number, a table index), so a
// stored value within this bound goes to the plug-in as it stands; each plug-in takes a value
// outside a parameter's own range as the nearest end of it. Beyond the bound only a damaged or
// hostile file has a value; the bound keeps any index or count a plug-in derives from a value
// (even scaled by a few thousand) inside a 32-bit integer, and it is exact in a float.
constexpr float kParameterBound = 65536.0f;

// A parameter value a plug-in can be handed safely: the fallback (the plug-in's own value) for
// one that is no number, infinite or beyond the bound. Not the bound itself: a damaged value
// would then set a gain, a depth or a rate at its very top.
float ValidParameter(float value, float fallback) {
  if (!(std::fabs(value) <= kParameterBound)) return fallback;  // also NaN
  return value;
}

}  // namespace

VcxVstEffect::VcxVstEffect() = default;

VcxVstEffect::~VcxVstEffect() { UnLoad(); }

VcxVstErrorNum VcxVstEffect::Load(const std::string& path) {
  FaultRecord fault;
  VcxVstErrorNum result = VST_ERR_EXCEPTION;
  // Outside the guard, whose jump back after a fault would skip the mark's end.
  WatchedPluginCall watch(WatchedPluginCall::kOtherThread, baseNameOf(fileNameOf(path)).c_str(), "load");
  const bool completed = RunGuarded([&] { result = _SecureLoad(path); }, fault);
  loading_ = false;
  if (completed) return result;
  ReportLoadFault(fault, path);
  ForgetAfterLoadFault();
  return VST_ERR_EXCEPTION;
}

// A fault while loading is reported and the process lives on.
void VcxVstEffect::ReportLoadFault(const FaultRecord& fault, const std::string& path) {
  char faultText[kFaultTextSize];
  FormatExceptionText(fault, faultText, sizeof faultText);
  char text[kFaultTextSize];
  FormatText(text, sizeof text, "%s\n\nEffect: \"%s\"", faultText, path.c_str());
  ShowVstFaultBox(text, VstFaultBoxStyle::kPlain);
  LogException("%s", text);
}

VcxVstErrorNum VcxVstEffect::_SecureLoad(const std::string& path) {
  static constexpr const char* kFunction = "VcxVstEffect::_SecureLoad";
  LogEnter(kFunction, "\"%s\", isOn=%d", path.c_str(), isOn_ ? 1 : 0);
  // The previous plug-in is closed under the ordinary guards: a fault there is fatal.
  UnLoad();
  loading_ = true;
  path_ = cutName(path);

  VcxVstErrorNum result = VST_OK;
  [&] {
    LogPoint(kFunction, "Loading library...");
    // dlopen of an empty name hands back the program itself.
    if (path.empty()) {
      LogError("Error of load vst plug-in: no path");
      result = VST_ERR_NOT_FOUND;
      return;
    }
    if (fileExists(path) && !isRegularFile(path)) {
      LogError("Error of load vst plug-in. \"%s\" is not a file", path.c_str());
      result = VST_ERR_LOAD;
      return;
    }
    if (fileExists(path)) {
      const LoadProbeResult probe = ProbeLibraryLoad(path);
      if (probe.hasFault) {
        ReportLoadFault(probe.fault, path);
        result = VST_ERR_EXCEPTION;
        return;
      }
      if (probe.faulted) {  // a signal the guard does not take, such as an abort
        LogException(
            "VST plug-in \"%s\" ends its process while its library is loaded "
            "(signal %d, %s)",
            path.c_str(), probe.signal, strsignal(probe.signal));
        result = VST_ERR_EXCEPTION;
        return;
      }
    }
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) {
      const char* reason = dlerror();
      const bool missing = !fileExists(path);
      LogError("Error of load vst plug-in. Error code: %u (%s)", missing ? ENOENT : ENOEXEC,
               reason != nullptr ? reason : "unknown");
      result = missing ? VST_ERR_NOT_FOUND : VST_ERR_LOAD;
      return;
    }
    LogPoint(kFunction, "Loading library OK");

    LogPoint(kFunction, "Enter effect...");
    auto entry = reinterpret_cast<EntryPoint>(dlsym(module_, "VSTPluginMain"));
    if (entry == nullptr) entry = reinterpret_cast<EntryPoint>(dlsym(module_, "main"));
    if (entry == nullptr) {
      LogError("VST plug-in \"%s\" exports neither VSTPluginMain nor main", path.c_str());
      result = VST_ERR_FORMAT;
      return;
    }
    AEffect* effect = nullptr;
    {
      WatchedPluginCall watch(WatchedPluginCall::kOtherThread, "", "VSTPluginMain");
      effect = entry(HostCallback);
    }
    if (effect == nullptr || effect->magic != kEffectMagic || effect->dispatcher == nullptr ||
        effect->setParameter == nullptr || effect->getParameter == nullptr) {
      LogError("VST plug-in \"%s\" returned no effect", path.c_str());
      result = VST_ERR_FORMAT;
      return;
    }
    effect_ = effect;
    // Early, so that the callback finds its host from the first call on.
    effect_->user = this;
    LogPoint(kFunction, "Enter effect OK");

    Dispatch(effOpen, 0, 0, nullptr, 0.0f);

    fileName_ = cutName(fileNameOf(path));
    baseName_ = cutName(baseNameOf(fileName_));
    displayName_ = GetEffectName();
    if (displayName_.empty()) displayName_ = baseName_;

    LogPoint(kFunction, "Config...");
    numInputs_ = effect_->numInputs;
    numOutputs_ = effect_->numOutputs;
    if (numInputs_ < 1 || numOutputs_ < 1 || numInputs_ > kMaxChannels || numOutputs_ > kMaxChannels) {
      LogError("VST plug-in \"%s\" reports %d audio inputs and %d audio outputs", path.c_str(), numInputs_,
               numOutputs_);
      result = VST_ERR_NO_AUDIO;
      return;
    }
    // Under the load's guard like every call here.
    const auto count = static_cast<VstInt32>(std::min<uint32_t>(std::max(effect_->numParams, 0), UINT16_MAX));
    defaults_.assign(static_cast<size_t>(count), 0.0f);
    for (VstInt32 i = 0; i < count; ++i) defaults_[i] = ValidParameter(effect_->getParameter(effect_, i), 0.0f);
  }();
  if (result != VST_OK) {
    loading_ = false;
    UnLoad();
    LogLeave(kFunction, "%s", VcxVstErrorText(result).c_str());
    return result;
  }

  scratchFrames_ = 0;
  Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate_));
  isOn_ = true;
  const uint32_t hint = VstGetBlockSizeHint();
  if (hint != 0) blockSize_ = static_cast<uint32_t>(hint * 2.5);
  PrepareBuffers(std::max(blockSize_, kPreparedFrames));
  if (hint != 0) {
    Dispatch(effSetBlockSize, 0, blockSize_, nullptr, 0.0f);
    Dispatch(effMainsChanged, 0, 1, nullptr, 0.0f);
  }
  changed = false;
  silentStart_ = true;
  loading_ = false;
  LogPoint(kFunction, "Config OK");
  LogLeave(kFunction, "%s", VcxVstErrorText(VST_OK).c_str());
  return VST_OK;
}

// After a fault while loading, the plug-in's state is unknown: none of its code runs again.
// Its shared object stays mapped, since unloading would run its destructors.
void VcxVstEffect::ForgetAfterLoadFault() {
  {
    std::lock_guard<std::mutex> guard(abandonedLock);
    abandoned->push_back({module_, effect_});
  }
  module_ = nullptr;  // so that Terminate leaves it mapped
  Terminate();
  isOn_ = false;
}

void VcxVstEffect::UnLoad() {
  if (module_ == nullptr) return;
  static constexpr const char* kFunction = "VcxVstEffect::UnLoad";
  LogEnter(kFunction);
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    CloseConfig();
    Dispatch(effMainsChanged, 0, 0, nullptr, 0.0f);
    Dispatch(effClose, 0, 0, nullptr, 0.0f);
    effect_ = nullptr;
    Terminate();
    isOn_ = false;
    changed = false;
  }
  LogLeave(kFunction);
}

void VcxVstEffect::Terminate() {
  static constexpr const char* kFunction = "VcxVstEffect::Terminate";
  LogEnter(kFunction);
  effect_ = nullptr;
  blockSize_ = 0;
  if (module_ != nullptr) dlclose(module_);
  module_ = nullptr;
  FreeChannelBuffers();
  displayName_.clear();
  baseName_.clear();
  fileName_.clear();
  path_.clear();
  LogLeave(kFunction);
}

VstIntPtr VcxVstEffect::Dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt) {
  if (effect_ == nullptr) return 0;
  WatchedPluginCall watch(WatchedPluginCall::kOtherThread, baseName_.c_str(), VstOpcodeName(opcode));
  // While loading, Load's own guard catches faults and lets the process live on.
  if (loading_) return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
  VstIntPtr result = 0;
  FaultRecord fault;
  if (RunGuarded([&] { result = effect_->dispatcher(effect_, opcode, index, value, ptr, opt); }, fault)) return result;
  char faultText[kFaultTextSize];
  FormatExceptionText(fault, faultText, sizeof faultText);
  FaultInDispatch(faultText, opcode, value, ptr, opt);
}

void VcxVstEffect::FaultInDispatch(const char* faultText, int opcode, VstIntPtr value, void* ptr, float opt) {
  char text[kFaultTextSize];
  FormatText(text, sizeof text,
             "%s\n\nModule: %s\n\nEffect operation: %d (%s)\nOperation patameters: value=%" PRIdPTR ", ptr=0x%" PRIxPTR
             ", opt=%s",
             faultText, path_.c_str(), opcode, VstOpcodeName(opcode), value, reinterpret_cast<uintptr_t>(ptr),
             opt != 0.0f ? "true" : "false");
  LogException("%s", text);
  FormatEffectFailureText(text, sizeof text, baseName_);
  ShowVstFaultBox(text, VstFaultBoxStyle::kTopmost);
  effect_ = nullptr;
  EndAfterPluginFault(text);
}

size_t VcxVstEffect::SetParams(const std::vector<VstParam>& params) {
  if (effect_ == nullptr) return 0;
  const size_t count = effect_->numParams > 0 ? static_cast<size_t>(effect_->numParams) : 0;
  if (params.size() > count)
    LogWarning("VST plug-in \"%s\" has %zu parameters; %zu stored values ignored", baseName_.c_str(), count,
               params.size() - count);
  size_t replaced = 0;
  for (size_t i = 0; i < params.size() && i < count; ++i) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (effect_ == nullptr) return replaced;
    FaultRecord fault;
    const auto index = static_cast<VstInt32>(i);
    const float value = ValidParameter(params[i].value, i < defaults_.size() ? defaults_[i] : 0.0f);
    if (value != params[i].value) ++replaced;
    WatchedPluginCall watch(WatchedPluginCall::kOtherThread, baseName_.c_str(), "setParameter");
    if (!RunGuarded([&] { effect_->setParameter(effect_, index, value); }, fault)) {
      char faultText[kFaultTextSize];
      FormatExceptionText(fault, faultText, sizeof faultText);
      FaultInCall("VcxVstEffect::SetParams", faultText);
    }
  }
  if (replaced != 0)
    LogWarning("VST plug-in \"%s\": %zu stored values that are no number or out of bounds replaced", baseName_.c_str(),
               replaced);
  return replaced;
}

std::string VcxVstEffect::GetEffectName() {
  char name[256] = {};
  Dispatch(effGetEffectName, 0, 0, name, 0.0f);
  name[sizeof name - 1] = 0;
  return cutName(PluginTextToUtf8(name));
}

void VcxVstEffect::CloseConfig() {
  if (!editor) return;
  static constexpr const char* kFunction = "VcxVstEffect::CloseConfig";
  LogEnter(kFunction);
  editor->Close();
  editor.reset();
  LogLeave(kFunction);
}

VstIntPtr VcxVstEffect::HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  switch (opcode) {
    case audioMasterAutomate: {
      auto* host = effect != nullptr ? static_cast<VcxVstEffect*>(effect->user) : nullptr;
      if (host == nullptr) return 0;
      host->automated = true;
      if (host->onAutomate != nullptr) host->onAutomate(host->userData, index, VstParam{opt, {}});
      return 0;
    }
    case audioMasterVersion: return 2400;
    default: return 0;
  }
}

VcxVstEffect* VstEffectChain::Get(int kind) {
  switch (kind) {
    case 0: return &effect_;
    case 1: return &filter_;
    case 2: return &equalizer_;
    default: return nullptr;
  }
}

void VstEffectChain::UnLoadAll() {
  for (int kind = 0; kind < 3; ++kind) Get(kind)->UnLoad();
}

}  // namespace vocilex

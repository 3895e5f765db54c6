#pragma once
// VcxVstEffect hosts one VST 2 effect plug-in: loads the shared object, obtains its AEffect
// through the exported entry point, answers its host callback, runs the engine's 16-bit mono
// blocks through it and sets its parameters.
//
// Every call into plug-in code runs under the fault guard. A fault while loading makes Load
// answer VST_ERR_EXCEPTION and the process goes on; a fault in any later call is logged, the
// crash record is written and the process ends with exit code 1, because the plug-in may have
// corrupted the process.
//
// Threads: Load, UnLoad, SetParams and Dispatch run on the controlling thread (the service
// thread, the test server's main thread); Process and ProcessFloat on the audio engine thread.
// The host's lock keeps unloading and parameter changes apart from processing; the audio side
// only tries it and passes the dry block when it is busy, so it never waits.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/base/error_box_owner.h"
#include "audio/base/error_texts.h"
#include "audio/config/voice_effect_info.h"  // VstParam
#include "platform/faultguard/fault_guard.h"
#include "platform/vst/aeffect.h"

namespace vocilex {

// The editor window of a plug-in (the test server's dialog); the host owns it while open.
class VcxVstEditorWindow {
 public:
  virtual ~VcxVstEditorWindow() = default;
  virtual void Close() = 0;
  // The dialog's native window while it is open; 0 otherwise.
  virtual WindowHandle NativeWindow() const = 0;
};

// Removes leading and trailing blanks (0x20 only) in place.
void TrimBlanks(std::string& text);

class VcxVstEffect {
 public:
  // Owner callbacks of the test server; unset in the service.
  using AutomateCallback = void (*)(void* userData, int index, const VstParam& param);
  using ParamsChangedCallback = void (*)(void* userData, const std::vector<VstParam>& params);
  using EditorClosedCallback = void (*)(void* userData);

  // Longest text kept in each of the four names, in characters.
  static constexpr size_t kMaxNameCharacters = 259;
  // Channel counts above this are taken for a broken plug-in (VST_ERR_NO_AUDIO).
  static constexpr int kMaxChannels = 64;
  // Frames the processing buffers are prepared for at load, so that the audio thread never
  // allocates for engine-sized blocks.
  static constexpr uint32_t kPreparedFrames = 8192;

  VcxVstEffect();
  ~VcxVstEffect();  // unloads
  VcxVstEffect(const VcxVstEffect&) = delete;
  VcxVstEffect& operator=(const VcxVstEffect&) = delete;

  bool IsLoaded() const { return effect_ != nullptr; }

  // Loads the plug-in at path, replacing what was loaded. Controlling thread.
  VcxVstErrorNum Load(const std::string& path);
  // Switches the plug-in off and closes it, then Terminate. Not while Process runs elsewhere
  // (the lock sees to it).
  void UnLoad();
  // Forgets the effect, frees the shared object and the buffers, clears the names.
  void Terminate();

  // The plug-in's dispatcher, guarded; 0 without a plug-in.
  VstIntPtr Dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt);
  // setParameter(i, params[i].value) for each index below the plug-in's parameter count. Values
  // are set as they stand, also outside 0..1 (some plug-ins store type numbers or indices). A
  // value beyond -65536..65536, no number or infinite is set as the plug-in's own value after
  // loading: some plug-ins go silent for good on such a value, others turn a gain to its top.
  // Returns how many values were replaced so.
  size_t SetParams(const std::vector<VstParam>& params);
  // Tells the plug-in a larger block size (off, size, on); sizes never shrink.
  void SetBlockSize(uint32_t frames);
  // Closes and destroys the editor window, when one is open.
  void CloseConfig();

  // Runs one block of 16-bit mono samples through the plug-in in place. Audio thread;
  // real-time safe for blocks up to kPreparedFrames (or the block size given at load).
  void Process(int16_t* samples, uint32_t bytes);
  // Float form of Process: in -> out (out starts zeroed). Audio thread.
  bool ProcessFloat(const float* in, float* out, uint32_t frames);
  // The plug-in's processReplacing over the channel arrays, guarded, under the lock.
  bool EffProcessReplacing(float** inputs, float** outputs, uint32_t frames);

  // The plug-in's effect name (effGetEffectName); empty when it gives none.
  std::string GetEffectName();

  // Editor support of the test server (main thread). The editor opcodes go through Dispatch.
  VstIntPtr EditGetRect(ERect** rect);
  VstIntPtr EditOpen(void* window);  // marks the editor open whatever the plug-in answers
  VstIntPtr EditClose();
  VstIntPtr EditIdle();  // only while the editor is open
  // setParameter under the host's lock; nothing without a plug-in. Guarded like SetParams.
  void SetParameter(int index, float value);
  // getParameter without the lock; 0 without a plug-in.
  float GetParameter(int index);
  int32_t GetFlags() const;
  uint16_t GetNumParams() const;
  WindowHandle GetConfigHwnd() const { return editor ? editor->NativeWindow() : 0; }
  bool IsChanged() const { return changed; }
  // The plug-in's own parameter name, at most 255 characters.
  std::string GetParamName(int index);
  // The name as the generic panel shows it: trimmed, "Undefined parameter <i>" when empty.
  std::string GetParamTitle(uint16_t index);
  // Value and untrimmed name of every parameter.
  std::vector<VstParam> GetParams();
  // The editor dialog's timer step: a pending automation mark becomes the changed flag (and
  // reaches the parameters-changed callback when one is set).
  void TakeAutomation();

  // The host callback handed to every plug-in.
  static VstIntPtr HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt);

  AEffect* Effect() { return effect_; }
  const std::string& DisplayName() const { return displayName_; }
  const std::string& BaseName() const { return baseName_; }
  const std::string& FileName() const { return fileName_; }
  const std::string& Path() const { return path_; }
  uint32_t SampleRate() const { return sampleRate_; }
  uint32_t BlockSize() const { return blockSize_; }
  bool IsOn() const { return isOn_; }
  int NumInputs() const { return numInputs_; }
  int NumOutputs() const { return numOutputs_; }

  // State the test server's editor support reads and writes.
  bool editorOpen = false;
  bool changed = false;
  std::atomic<bool> automated{false};
  std::unique_ptr<VcxVstEditorWindow> editor;
  void* userData = nullptr;
  AutomateCallback onAutomate = nullptr;
  ParamsChangedCallback onParamsChanged = nullptr;
  EditorClosedCallback onEditorClosed = nullptr;
  std::recursive_mutex lock;

 private:
  VcxVstErrorNum _SecureLoad(const std::string& path);
  void ReportLoadFault(const FaultRecord& fault, const std::string& path);
  void ForgetAfterLoadFault();
  void ResizeBlockSize(uint32_t frames);
  void PrepareBuffers(uint32_t frames);
  void AllocChannelBuffers(uint32_t frames);
  void FreeChannelBuffers();
  void FillSilentStart(const float* dry, float* out, uint32_t frames);
  [[noreturn]] void FaultInDispatch(const char* faultText, int opcode, VstIntPtr value, void* ptr, float opt);
  [[noreturn]] void FaultInCall(const char* function, const char* faultText);

  void* module_ = nullptr;
  AEffect* effect_ = nullptr;
  std::string displayName_;
  std::string baseName_;
  std::string fileName_;
  std::string path_;
  uint32_t sampleRate_ = 44100;
  uint32_t blockSize_ = 0;
  bool isOn_ = false;
  bool loading_ = false;  // faults go to Load's guard, which lets the process live on
  bool silentStart_ = true;
  int numInputs_ = 0;
  int numOutputs_ = 0;
  uint32_t scratchFrames_ = 0;
  std::vector<std::vector<float>> scratch_;  // input channels 1.. then output channels 1..
  std::vector<float*> inputs_;
  std::vector<float*> outputs_;
  std::vector<float> floatIn_;   // Process: the block as floats
  std::vector<float> floatOut_;  // Process: the plug-in's output
  std::vector<float> defaults_;  // each parameter's value right after loading
};

// The three plug-ins of one voice effect.
class VstEffectChain {
 public:
  // 0 effect, 1 filter, 2 equalizer; anything else none.
  VcxVstEffect* Get(int kind);
  // UnLoad of kinds 0, 1, 2 in that order.
  void UnLoadAll();

 private:
  // Declared effect, equalizer, filter: destroyed filter, equalizer, effect.
  VcxVstEffect effect_;
  VcxVstEffect equalizer_;
  VcxVstEffect filter_;
};

}  // namespace vocilex

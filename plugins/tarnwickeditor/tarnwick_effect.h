#pragma once
// TarnwickEditor: envelope-controlled resonant filter with drive and two cross-fed delay
// lines, at the VST 1 level of the kit. 64 programs of 10 parameters. Live value 7 picks
// the kernel's mode on every call: exactly 0 the low-pass mode, anything else the
// band-pass mode; both modes share one kernel state.
//
// The plug-in's editor (tarnwick_editor.h) is attached by the entry point through
// TarnwickEditorLink, so the effect builds and tests without a window system.
//
// Threads: parameters and programs on the host's control thread, processing on its audio
// thread; the host serialises setParameter (which rewrites the kernel's coefficients)
// with processing. The dispatcher refuses only a nested call on the same instance and
// thread (see dispatch_guard.h).

#include <array>
#include <memory>

#include "platform/vst/audio_effect.h"
#include "plugins/tarnwickeditor/tarnwick_dsp.h"

namespace tarnwick {

constexpr VstInt32 kProgramCount = 64;
constexpr VstInt32 kParameterCount = 10;
constexpr VstInt32 kModeParameter = 7;

// A window event of the editor waiting to be dispatched.
struct TarnwickEditorEvent {
  VstInt32 opcode = 0;
  VstInt32 index = 0;
  VstIntPtr value = 0;
  ERect area{};
};

// What the effect needs of its editor.
class TarnwickEditorLink {
 public:
  // Any thread: a value the effect stored.
  virtual void SetParameter(long index, float value) = 0;
  // The next window event that arrived while an opcode ran; false when none waits.
  virtual bool NextWindowEvent(TarnwickEditorEvent& event) = 0;

 protected:
  ~TarnwickEditorLink() = default;
};

struct TarnwickProgram {
  std::array<float, kParameterCount> values{0.51f, 0.91f, 0.91f, 0.0f, 0.21f, 0.456f, 0.0f, 0.0f, 0.35f, 0.39f};
  char name[kVstMaxProgNameLen] = "Default";

  float Get(VstInt32 index) const;        // 0 outside 0..9
  void Set(VstInt32 index, float value);  // ignored outside 0..9
};

class TarnwickEffect : public AudioEffect {
 public:
  explicit TarnwickEffect(audioMasterCallback audioMaster);
  ~TarnwickEffect() override;

  // Set when an allocation during construction failed; the entry point then deletes the
  // effect. The editor sets it too when it cannot build itself.
  bool OutOfMemory() const { return outOfMemory_; }
  void SetOutOfMemory() { outOfMemory_ = true; }

  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void process(float** inputs, float** outputs, VstInt32 frames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
  void setProgram(VstInt32 program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  void suspend() override;
  void resume() override;

  // Hands the live values to the kernel for the mode in force.
  void UpdateDsp();
  // The editor created for this effect (owned through the kit's editor pointer).
  void SetEditorLink(TarnwickEditorLink* link) { editorLink_ = link; }

  // The editor's controls pass each value through here; values are used as they are.
  float MapControlValue(VstInt32 index, float value);

  // The AEffect dispatcher entry: refuses a nested dispatch on the same instance and
  // thread, and deletes the effect on effClose. Window events of the editor that arrived
  // during a dispatch are dispatched, in order, once it has returned.
  static VstIntPtr GuardedDispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt);

 private:
  bool LowPassMode() const { return live_[kModeParameter] == 0.0f; }

  bool outOfMemory_ = false;
  TarnwickEditorLink* editorLink_ = nullptr;
  TarnwickDspState* state_ = nullptr;  // zero-filled, TarnwickDspStateSize() bytes
  std::unique_ptr<TarnwickProgram[]> programs_;
  std::array<float, kParameterCount> live_{};
};

}  // namespace tarnwick

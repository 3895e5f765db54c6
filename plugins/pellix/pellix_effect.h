// The Pellix plug-in object as the host sees it: the VST 2 effect over PellixEngine.
// PellixEffect carries the parameters, programs and processing; PellixPlugin is what the entry
// point creates (the product's identity, and where the editor attaches).
#pragma once

#include "platform/vst/audio_effect_x.h"
#include "plugins/pellix/pellix_engine.h"

namespace pellix {

class PellixEffect : public AudioEffectX, protected PellixEngineHost {
 public:
  explicit PellixEffect(audioMasterCallback audioMaster);
  ~PellixEffect() override = default;

  // False when the bank or the tables could not be allocated: the entry point then refuses.
  bool Ready() const { return engine.Ready(); }

  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  // Real-time safe.
  void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  // Real-time safe.
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void setProgram(VstInt32 program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  // Switching off and on keeps the whole processing state.
  void suspend() override {}
  void resume() override {}
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
  VstPlugCategory getPlugCategory() override { return kPlugCategEffect; }
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override { return 1000; }
  VstInt32 canDo(char* text) override;

 protected:
  // PellixEngineHost: the engine's notices take the plug-in's own (virtual) setParameter.
  void SetParameter(int index, float value) override { setParameter(index, value); }
  void SetParameterAutomated(int index, float value) override { setParameterAutomated(index, value); }
  bool HasEditor() const override { return editor != nullptr; }
  void PostEditorUpdate() override;
  void SetEditorKnobMode(int) override {}  // the knob mode belongs to the editor kit
  float SampleRate() const override;
  bool QueryTransport(int requestMask, PellixTransport& transport) override;

  PellixEngine engine;
};

class PellixEditor;

class PellixPlugin : public PellixEffect {
 public:
  explicit PellixPlugin(audioMasterCallback audioMaster);
  // Editor-channel changes (73 and up) also go to the editor, which only stores them.
  void setParameter(VstInt32 index, float value) override;
  bool getEffectName(char* name) override;
  bool getProductString(char* text) override;

 private:
  PellixEditor* guiEditor = nullptr;
};

}  // namespace pellix

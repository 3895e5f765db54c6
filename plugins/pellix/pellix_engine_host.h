// What the Pellix engine needs from the plug-in object that hosts it. The engine sends its
// notices to the editor and its automation through here, so that they take the same road as
// every other parameter change (the plug-in's own setParameter, which also tells the editor).
#pragma once

namespace pellix {

// The host's transport as the engine reads it from a time query.
struct PellixTransport {
  bool playing = false;
  bool positionAndTempoValid = false;
  double quarterNotePosition = 0.0;
  double tempoBpm = 0.0;
};

class PellixEngineHost {
 public:
  virtual ~PellixEngineHost() = default;
  // The plug-in's own setParameter (may be called from the audio thread for indices 74, 75
  // and 140; must then only store values).
  virtual void SetParameter(int index, float value) = 0;
  // setParameter, then the automation notice to the host.
  virtual void SetParameterAutomated(int index, float value) = 0;
  virtual bool HasEditor() const = 0;
  virtual void PostEditorUpdate() = 0;
  virtual void SetEditorKnobMode(int mode) = 0;
  // The current sample rate the host has set.
  virtual float SampleRate() const = 0;
  // Asks the host for its transport; false when it answers nothing. Real-time safe.
  virtual bool QueryTransport(int requestMask, PellixTransport& transport) = 0;
};

}  // namespace pellix

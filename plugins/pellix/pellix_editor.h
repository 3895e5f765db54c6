// Pellix's editor: a 435 x 323 window showing one unit at a time (knobs for its rates, depths,
// offsets, shapes, pan spread and envelope depth, its FX type menu), the unit switch, the
// global controls, twelve meters, the unit display with its trace strip, and an about
// picture. Every control's tag is an editor-channel index; valueChanged also sends the real
// parameter of the unit being edited.
//
// Threads: the effect calls setParameter from any thread, the audio thread included (trace
// points 74/75, meter refresh 140, echoes of host changes). It only stores numbers in atomics
// of the editor object, which lives as long as the effect: a close on the GUI thread can
// never meet it in a control. Everything else runs on the host's GUI thread.
#pragma once

#include <atomic>

#include "platform/editor/editor_toolkit.h"
#include "plugins/pellix/pellix_position_view.h"

namespace pellix {

class PellixEditor : public AEffGUIEditor, public CControlListener {
 public:
  static constexpr int kUnits = 4;

  explicit PellixEditor(AudioEffect* effect);
  ~PellixEditor() override;

  VstIntPtr open(void* parent) override;
  void close() override;
  void idle() override;
  void setParameter(VstInt32 index, float value) override;
  void valueChanged(CDrawContext* context, CControl* control) override;

  // The real parameter a control's change also goes to while unit is edited; -1 for none.
  static int RealParameterOf(long tag, int unit);
  // The unit that a unit-switch value or the effect's readout of index 77 means.
  static int UnitOfSelection(float value);
  static CColor UnitColor(int unit);

  int editUnit() const { return editUnit_; }
  bool aboutShown() const { return aboutShown_ != 0; }
  PellixPositionView* positionView() const { return opened_ ? display_ : nullptr; }

 protected:
  void updateParameter(VstInt32 index) override;
  void idleDisplays() override;

 private:
  void selectUnit(float value);
  // Sends to the effect and, when the effect echoes the randomise index meanwhile, puts the
  // button back at 0 at once rather than at the next idle.
  template <class Send>
  void sendFromRandomise(CControl* button, Send send);
  void feedDisplay();
  CControl* controlOfTag(long tag) const;

  CBitmap* background_;
  bool opened_ = false;
  int aboutShown_ = 0;
  int editUnit_ = 0;
  float viewX_[kUnits] = {};
  float viewY_[kUnits] = {};
  float viewSize_[kUnits] = {};

  // Created by open, owned by the frame; valid while opened_.
  CControl* controls_[160] = {};  // by tag
  CVuMeter* meters_[12] = {};
  COptionMenu* fxMenu_ = nullptr;
  COptionMenu* cycleMenu_ = nullptr;
  PellixPositionView* display_ = nullptr;
  PellixBitmapButton* aboutOverlay_ = nullptr;

  // The trace points the effect sends from processing (index 74, then value 75).
  std::atomic<int> traceIndex_{0};
  std::atomic<int> trace_[PellixPositionView::kTraceSamples];
  std::atomic<bool> traceChanged_{false};
  // The effect answered the randomise index (102); its echo resets the button.
  std::atomic<bool> randomiseEchoed_{false};
};

}  // namespace pellix

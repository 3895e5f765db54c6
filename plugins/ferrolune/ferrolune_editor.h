#pragma once
// Ferrolune's editor: a 193 x 271 panel with one vertical slider per parameter and its value
// under it.
//
// Threads: setParameter may come from any thread and only marks (see AEffGUIEditor); the
// rest runs on the host's GUI thread.

#include "platform/editor/editor_toolkit.h"

namespace ferrolune {

class FerroluneEditor : public AEffGUIEditor, public CControlListener {
 public:
  static constexpr int kColumns = 5;

  explicit FerroluneEditor(AudioEffect* effect);
  ~FerroluneEditor() override;

  VstIntPtr open(void* parent) override;
  void close() override;
  void valueChanged(CDrawContext* context, CControl* control) override;

 protected:
  void updateParameter(VstInt32 index) override;

 private:
  CBitmap* background_;  // 128, kept from creation to destruction
  CBitmap* sliderTrack_ = nullptr;
  CBitmap* sliderHandle_ = nullptr;
  CVerticalSlider* sliders_[kColumns] = {};
  CParamDisplay* displays_[kColumns] = {};
};

}  // namespace ferrolune

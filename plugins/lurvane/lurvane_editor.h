#pragma once
// Lurvane's editor: a 300 x 250 panel with the gate, blur and pitch sliders and their value
// displays, a Freeze button, menus for FFT size, overlaps and window, and an about picture
// behind the plug-in's name.
//
// Threads: setParameter may come from any thread and only marks (see AEffGUIEditor); the
// rest runs on the host's GUI thread.

#include "platform/editor/editor_toolkit.h"

namespace lurvane {

class LurvaneEditor : public AEffGUIEditor, public CControlListener {
 public:
  explicit LurvaneEditor(AudioEffect* effect);
  ~LurvaneEditor() override;

  VstIntPtr open(void* parent) override;
  void close() override;
  void valueChanged(CDrawContext* context, CControl* control) override;

  // Texts of the blur and pitch displays: "35%" for 0.35; the shift in semitones, "-24.0".
  static void BlurToText(float value, char* text);
  static void PitchToText(float value, char* text);
  // The overlaps menu entry that shows an overlaps value, and the value each entry sets.
  static long OverlapToMenuIndex(float value);
  static float OverlapOfMenuIndex(long index);

 protected:
  void updateParameter(VstInt32 index) override;

 private:
  void releaseBitmaps();

  // 128 is kept from creation to destruction; 129..135 only while open.
  CBitmap* background_;
  CBitmap* sliderTrack_ = nullptr;
  CBitmap* sliderHandle_ = nullptr;
  CBitmap* unused_ = nullptr;
  CBitmap* menuBackground_ = nullptr;
  CBitmap* displayBackground_ = nullptr;
  CBitmap* freezeButton_ = nullptr;
  CBitmap* aboutPicture_ = nullptr;

  CVerticalSlider* gateSlider_ = nullptr;
  CVerticalSlider* blurSlider_ = nullptr;
  CVerticalSlider* pitchSlider_ = nullptr;
  CParamDisplay* gateDisplay_ = nullptr;
  CParamDisplay* blurDisplay_ = nullptr;
  CParamDisplay* pitchDisplay_ = nullptr;
  COnOffButton* freeze_ = nullptr;
  COptionMenu* fftSizeMenu_ = nullptr;
  COptionMenu* overlapsMenu_ = nullptr;
  COptionMenu* windowMenu_ = nullptr;
  CSplashScreen* about_ = nullptr;
};

}  // namespace lurvane

// Brindleflux's editor: a 467 x 400 panel with the three source columns (input, oscillator,
// wave file), the modulation type, the level and mix sliders, lamps with their buttons, the
// wave-file loader, an about picture and the logo that opens the plug-in's help page.
//
// Selector groups: a row of on/off buttons of one parameter of which exactly one is on. The
// modulator and carrier sources never both take the wave file or the oscillator (both may
// take the input). Lamp, trigger, load and logo buttons act on release.
//
// Threads: the effect's setParameter may come from any thread and only marks (see
// AEffGUIEditor); the rest runs on the host's GUI thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/editor/editor_toolkit.h"

namespace brindleflux {

class BrindlefluxEffect;

// A knob whose right-button press (or Control + left) sets the default, and whose press
// without the left button sets the value once from the pointer's angle.
class BrindlefluxKnob : public CAnimKnob {
 public:
  using CAnimKnob::CAnimKnob;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;
};

class BrindlefluxEditor : public AEffGUIEditor, public CControlListener {
 public:
  explicit BrindlefluxEditor(BrindlefluxEffect* effect);
  ~BrindlefluxEditor() override;

  VstIntPtr open(void* parent) override;
  void close() override;
  void valueChanged(CDrawContext* context, CControl* control) override;

  // Group states from parameter values, and the value each state writes.
  static int OscTypeState(float value);
  static int ThreeWayState(float value);  // sources and modulation type
  static float OscTypeValue(int state);
  static float ThreeWayValue(int state);
  // The oscillator frequency the knob position w stands for (0..1, 2000 Hz at 1), and back.
  static float FreeFrequencyOfKnob(float w);
  static float KnobOfFreeFrequency(float v);

  // Where refusals are told; the desktop's message dialog unless a test replaces it.
  std::function<void(const std::string&)> showMessage;

  // The path shown in the path field (empty while closed).
  std::string shownPath() const;
  int groupState(int parameter) const;

 protected:
  void updateParameter(VstInt32 index) override;
  void idleDisplays() override;

 private:
  struct Group {
    int parameter;
    std::vector<COnOffButton*> buttons;  // by state
    int state = 0;
  };

  virtual void UpdateOscTypeGroup(int index);
  virtual void UpdateModSourceGroup(int index);
  virtual void UpdateCarSourceGroup(int index);
  virtual void UpdateModTypeGroup(int index);
  virtual void UpdateOldModeGroup(int index);

  Group* groupOf(int parameter);
  void showState(Group& group, int state);
  void groupClicked(Group& group, CDrawContext* context, CControl* control);
  float groupValue(const Group& group, int state) const;
  void loadWaveFile();
  void takeWaveFileName(const char* path);
  void showFrequency();
  void showFrequencyText(float tempoSync);

  BrindlefluxEffect* brindleflux_;
  CBitmap* background_;
  std::vector<CBitmap*> bitmaps_;  // 229..255 while open
  CFileSelector fileSelector_;
  float freeOscFrequency_ = 0.0f;

  Group oscType_{17, {}};
  Group modSource_{5, {}};
  Group carSource_{6, {}};
  Group modType_{4, {}};
  Group oldMode_{30, {}};

  CControl* plain_[32] = {};      // sliders, knobs, the channel button: by parameter
  CMovieBitmap* lamps_[32] = {};  // by parameter
  CTextEdit* pathField_ = nullptr;
  CParamDisplay* frequencyDisplay_ = nullptr;
};

}  // namespace brindleflux

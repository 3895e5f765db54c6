/*
 * Shows a vertical slider and a number display for each parameter column over a fixed background
 * picture. open builds the frame and controls, fills them from the effect through updateParameter,
 * and undoes everything through close if the window cannot open. A slider move arrives in
 * valueChanged and goes on to the effect; updateParameter carries values the other way, from the
 * effect to the controls.
 */
#include "plugins/ferrolune/ferrolune_editor.h"

#include "plugins/support/common/unit_value.h"

namespace ferrolune {

namespace {

enum BitmapId : long { kBackgroundBitmap = 128, kSliderTrackBitmap, kSliderHandleBitmap };

// The column step is the track width plus 18.
constexpr long kTrackWidth = 16;
constexpr long kColumnStep = kTrackWidth + 18;

}  // namespace

FerroluneEditor::FerroluneEditor(AudioEffect* effect)
    : AEffGUIEditor(effect), background_(new CBitmap(kBackgroundBitmap)) {
  rect = {0, 0, 271, 193};  // top, left, bottom, right
}

FerroluneEditor::~FerroluneEditor() {
  if (frame != nullptr) close();
  background_->forget();
}

VstIntPtr FerroluneEditor::open(void* parent) {
  AEffGUIEditor::open(parent);
  if (sliderTrack_ == nullptr) sliderTrack_ = new CBitmap(kSliderTrackBitmap);
  if (sliderHandle_ == nullptr) sliderHandle_ = new CBitmap(kSliderHandleBitmap);
  frame = new CFrame(CRect(0, 0, 193, 271), parent, this);
  frame->setBackground(background_);
  for (long i = 0; i < kColumns; ++i) {
    const long left = 18 + kColumnStep * i;
    // The tag i is the parameter index that valueChanged reads back. 10 and 157 are the positions
    // of the handle's top at the two ends of its travel.
    sliders_[i] = new CVerticalSlider(CRect(left, 10, left + kTrackWidth, 170), this, i, 10, 157, sliderHandle_,
                                      sliderTrack_, CPoint(0, 0), kBottom);
    sliders_[i]->setOffsetHandle(CPoint(1, 0));
  }
  for (long i = 0; i < kColumns; ++i) {
    const long left = 10 + kColumnStep * i;
    displays_[i] = new CParamDisplay(CRect(left, 184, left + 30, 198));  // the kit's look
  }
  for (long i = 0; i < kColumns; ++i) {
    // Needs both loops above finished: it checks only the slider for null but sets the display as
    // well.
    updateParameter(static_cast<VstInt32>(i));
    frame->addView(sliders_[i]);
  }
  for (CParamDisplay* display : displays_) frame->addView(display);
  if (!frame->isOpen()) {  // no display, or the parent is not a window
    close();
    return 0;
  }
  return 1;
}

void FerroluneEditor::close() {
  delete frame;
  frame = nullptr;
  // The frame deleted its views along with itself; null here makes updateParameter ignore calls
  // until the next open.
  for (long i = 0; i < kColumns; ++i) {
    sliders_[i] = nullptr;
    displays_[i] = nullptr;
  }
  for (CBitmap** bitmap : {&sliderTrack_, &sliderHandle_}) {
    // forget gives up the editor's own reference; the next open creates the bitmap again.
    if (*bitmap != nullptr) (*bitmap)->forget();
    *bitmap = nullptr;
  }
  AEffGUIEditor::close();
}

void FerroluneEditor::updateParameter(VstInt32 index) {
  if (index < 0 || index >= kColumns || sliders_[index] == nullptr) return;
  const float value = plugincommon::ClampUnit(effect->getParameter(index));
  sliders_[index]->setValue(value);
  displays_[index]->setValue(value);
}

void FerroluneEditor::valueChanged(CDrawContext* context, CControl* control) {
  effect->setParameterAutomated(static_cast<VstInt32>(control->getTag()), control->getValue());
  control->update(context);
}

}  // namespace ferrolune

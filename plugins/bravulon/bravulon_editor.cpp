/*
 * Builds the panel's controls on open, removes them on close and carries values between them and
 * the effect. A user's move arrives in valueChanged, which passes it on as automation; a change
 * from the host reaches its control through updateParameter. Meters, read-outs and gauge instead
 * follow the values that PostDisplayValues stores and idleDisplays copies over. The control
 * pointers are valid only between open and close, and open_ guards both update paths.
 */
#include "plugins/bravulon/bravulon_editor.h"

#include "plugins/bravulon/bravulon_effect.h"

namespace bravulon {

namespace {

// These are the resource ids the art generator writes, counted up from 1 to 10, so an entry
// inserted in the middle would shift every id after it.
enum BitmapId : long {
  kBackgroundBitmap = 1,
  kFreqKnobBitmap,
  kResKnobBitmap,
  kNoteAmountKnobBitmap,
  kButtonBitmap,
  kMeterOffBitmap,
  kMeterOnBitmap,
  kDigitsBitmap,
  kIndicatorBitmap,
  kTypeSwitchBitmap,
};

// Must equal the number of images drawn into each strip: the Freq knob's is 36 images of 80
// pixels, 2880 high.
constexpr long kKnobImages = 36;
constexpr float kMeterFall = 0.025f;

}  // namespace

BravulonEditor::BravulonEditor(AudioEffect* effect)
    : AEffGUIEditor(effect), background_(new CBitmap(kBackgroundBitmap)) {
  // Rows come before columns here, while the CRect calls in open take left, top, right, bottom.
  rect = {0, 0, 216, 255};  // top, left, bottom, right
  setKnobMode(kLinearMode);
}

BravulonEditor::~BravulonEditor() {
  // The frame uses background_, so it goes before the editor gives up its own reference, which has
  // kept the bitmap across every close and reopen.
  if (frame != nullptr) close();
  background_->forget();
}

VstIntPtr BravulonEditor::open(void* parent) {
  AEffGUIEditor::open(parent);
  CBitmap* freqStrip = new CBitmap(kFreqKnobBitmap);
  CBitmap* resStrip = new CBitmap(kResKnobBitmap);
  CBitmap* noteAmountStrip = new CBitmap(kNoteAmountKnobBitmap);
  CBitmap* button = new CBitmap(kButtonBitmap);
  CBitmap* meterOff = new CBitmap(kMeterOffBitmap);
  CBitmap* meterOn = new CBitmap(kMeterOnBitmap);
  CBitmap* digits = new CBitmap(kDigitsBitmap);
  CBitmap* indicator = new CBitmap(kIndicatorBitmap);
  CBitmap* typeSwitch = new CBitmap(kTypeSwitchBitmap);

  frame = new CFrame(CRect(0, 0, 255, 216), parent, this);
  frame->setBackground(background_);

  // Digits are 13 pixels wide, so the second starts at 200 + 13 = 213. The digit count also caps
  // the read-out: with two, note 127 shows as 99.
  long noteX[] = {200, 213};
  long noteY[] = {20, 20};
  noteDisplay_ = new CSpecialDigit(CRect(200, 20, 213, 42), this, 0, 0, 2, noteX, noteY, 13, 22, digits);
  long velocityX[] = {194, 207, 220};
  long velocityY[] = {70, 70, 70};
  velocityDisplay_ = new CSpecialDigit(CRect(194, 70, 207, 92), this, 0, 0, 3, velocityX, velocityY, 13, 22, digits);
  long frequencyX[] = {181, 194, 207, 220};
  long frequencyY[] = {120, 120, 120, 120};
  frequencyDisplay_ =
      new CSpecialDigit(CRect(181, 120, 194, 142), this, 0, 0, 4, frequencyX, frequencyY, 13, 22, digits);
  freqKnob_ = new CAnimKnob(CRect(13, 115, 93, 195), this, kFreq, kKnobImages, 80, freqStrip);
  resKnob_ = new CAnimKnob(CRect(102, 115, 152, 165), this, kRes, kKnobImages, 50, resStrip);
  noteAmountKnob_ = new CAnimKnob(CRect(136, 16, 166, 46), this, kNoteAmount, kKnobImages, 30, noteAmountStrip);
  // The gauge carries tag 0, the filter type's index: it only shows, it takes no mouse, so a
  // drag on it can never change the filter type.
  indicatorKnob_ = new CAnimKnob(CRect(172, 150, 255, 198), this, 0, kKnobImages, 48, indicator);
  indicatorKnob_->setMouseEnabled(false);
  // The four positions stand for 0, 1/3, 2/3 and 1, so a click on the third one sends about 0.667.
  typeSwitch_ = new CVerticalSwitch(CRect(82, 20, 97, 80), this, kFilterType, 4, 60, 4, typeSwitch);
  noteButton_ = new CMovieButton(CRect(143, 59, 158, 74), this, kNoteOnOff, 15, button);
  hangButton_ = new CMovieButton(CRect(143, 82, 158, 97), this, kHangOnOff, 15, button);
  leftMeter_ = new CVuMeter(CRect(22, 19, 30, 81), meterOn, meterOff, 32, kVertical);
  rightMeter_ = new CVuMeter(CRect(36, 19, 44, 81), meterOn, meterOff, 12, kVertical);
  leftMeter_->setDecreaseStepValue(kMeterFall);
  rightMeter_->setDecreaseStepValue(kMeterFall);

  // Start from the effect's present values, because updateParameter drops changes that come while
  // the editor is closed.
  freqKnob_->setValue(effect->getParameter(kFreq));
  resKnob_->setValue(effect->getParameter(kRes));
  noteAmountKnob_->setValue(effect->getParameter(kNoteAmount));
  typeSwitch_->setValue(effect->getParameter(kFilterType));
  noteButton_->setValue(effect->getParameter(kNoteOnOff));
  hangButton_->setValue(effect->getParameter(kHangOnOff));
  // The editor's test looks views up by their place in this list, so its View enum must change
  // along with the order.
  for (CView* view : std::initializer_list<CView*>{noteDisplay_, velocityDisplay_, frequencyDisplay_, freqKnob_,
                                                   resKnob_, noteAmountKnob_, indicatorKnob_, typeSwitch_, noteButton_,
                                                   hangButton_, leftMeter_, rightMeter_}) {
    frame->addView(view);
  }
  // Gives up the references open got from new; the controls hold their own for as long as they
  // live.
  for (CBitmap* bitmap :
       {freqStrip, resStrip, noteAmountStrip, button, meterOff, meterOn, digits, indicator, typeSwitch}) {
    bitmap->forget();
  }
  if (!frame->isOpen()) {  // no display, or the parent is not a window
    // Takes back the base class's open and deletes the frame, so a failed open ends in the same
    // state as a closed editor.
    close();
    return 0;
  }
  open_ = true;
  return 1;
}

void BravulonEditor::close() {
  // Cleared before the frame and its views go, so a later idle or parameter update returns before
  // it touches a control.
  open_ = false;
  delete frame;
  frame = nullptr;
  freqKnob_ = resKnob_ = noteAmountKnob_ = indicatorKnob_ = nullptr;
  typeSwitch_ = nullptr;
  noteButton_ = hangButton_ = nullptr;
  noteDisplay_ = velocityDisplay_ = frequencyDisplay_ = nullptr;
  leftMeter_ = rightMeter_ = nullptr;
  AEffGUIEditor::close();
}

void BravulonEditor::updateParameter(VstInt32 index) {
  if (!open_) return;
  CControl* control = nullptr;
  switch (index) {
    case kFilterType: control = typeSwitch_; break;
    case kFreq: control = freqKnob_; break;
    case kRes: control = resKnob_; break;
    case kNoteAmount: control = noteAmountKnob_; break;
    case kNoteOnOff: control = noteButton_; break;
    case kHangOnOff: control = hangButton_; break;
    // An index without a control leaves here, as control would still be null below.
    default: return;
  }
  control->setValue(effect->getParameter(index));
}

void BravulonEditor::idleDisplays() {
  if (!open_) return;
  leftMeter_->setValue(postedLeft_.load(std::memory_order_relaxed));
  rightMeter_->setValue(postedRight_.load(std::memory_order_relaxed));
  const std::int32_t note = postedNote_.load(std::memory_order_relaxed);
  noteDisplay_->setValue(static_cast<float>(note));
  velocityDisplay_->setValue(static_cast<float>(postedVelocity_.load(std::memory_order_relaxed)));
  // Adds the note as a fraction of 127 to Freq: 0.25 with note 127 gives 1.25, and with no note
  // played the gauge shows Freq alone.
  indicatorKnob_->setValue(static_cast<float>(static_cast<double>(effect->getParameter(kFreq)) + note / 127.0));
  frequencyDisplay_->setValue(static_cast<float>(postedFrequency_.load(std::memory_order_relaxed)));
}

void BravulonEditor::PostDisplayValues(float left, float right, std::int32_t note, std::int32_t velocity,
                                       std::int32_t frequency) {
  // Each value is stored on its own, so an idle that falls between two stores may show a mix of
  // two blocks.
  postedLeft_.store(left, std::memory_order_relaxed);
  postedRight_.store(right, std::memory_order_relaxed);
  postedNote_.store(note, std::memory_order_relaxed);
  postedVelocity_.store(velocity, std::memory_order_relaxed);
  postedFrequency_.store(frequency, std::memory_order_relaxed);
}

void BravulonEditor::valueChanged(CDrawContext* context, CControl* control) {
  const long tag = control->getTag();
  // Only tags that are parameter indices may go on to the effect.
  if (tag < kFilterType || tag > kHangOnOff) return;
  effect->setParameterAutomated(static_cast<VstInt32>(tag), control->getValue());
  control->update(context);
  if (tag == kFreq && frequencyDisplay_ != nullptr) {
    // Uses the value read back from the effect, so 0.5 shows 200 + 3500 * 0.5 = 1950 at once
    // instead of waiting for the next idle.
    frequencyDisplay_->setValue(ImmediateFrequency(effect->getParameter(kFreq)));
    frequencyDisplay_->update(context);
  }
}

}  // namespace bravulon

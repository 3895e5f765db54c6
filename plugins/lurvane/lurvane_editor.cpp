/*
 * Connects the panel's controls to the effect's parameters in both directions. open() loads the
 * pictures, builds the frame and its controls and fills them from the effect; from then on
 * valueChanged() turns a control's value into a parameter value, and updateParameter() turns a
 * parameter value back into what the controls show. The two directions use paired conversions, so
 * a menu choice must map back to the entry that set it. close() takes the views down before their
 * pictures, and a null gateSlider_ then marks the editor as closed.
 */
#include "plugins/lurvane/lurvane_editor.h"

#include <algorithm>
#include <cstdio>

#include "plugins/support/common/unit_value.h"

namespace lurvane {

namespace {

using plugincommon::ClampUnit;

// Numbered consecutively from 128, so the order must match the ids the art generator writes:
// kFreezeBitmap comes out as 134.
enum BitmapId : long {
  kBackgroundBitmap = 128,
  kSliderTrackBitmap,
  kSliderHandleBitmap,
  kUnusedBitmap,
  kMenuBitmap,
  kDisplayBitmap,
  kFreezeBitmap,
  kAboutBitmap,
};

// These numbers are also the control tags: valueChanged() passes a tag on as the parameter index.
enum Parameter : long { kOverlaps = 0, kFftSize, kWinType, kGate, kBlur, kPitch };
constexpr long kAboutTag = 10;

// Each value must fall in its own range in OverlapToMenuIndex(). With the tests' count, int(7 *
// value + 1), they give 1, 2, 4, 6 and 8 frames; 0.84 gives int(6.88) = 6.
constexpr float kOverlapValues[] = {0.0f, 0.21f, 0.49f, 0.84f, 1.0f};

// Sliders and displays start at x 25 and step by the track width plus 25; the menus start at
// y 25 and step by the menu height plus 15.
constexpr long kTrackWidth = 25;
constexpr long kColumnStep = kTrackWidth + 25;
constexpr long kMenuHeight = 29;
constexpr long kMenuStep = kMenuHeight + 15;

void Load(CBitmap*& bitmap, long id) {
  if (bitmap == nullptr) bitmap = new CBitmap(id);
}

void Release(CBitmap*& bitmap) {
  if (bitmap != nullptr) bitmap->forget();
  bitmap = nullptr;
}

// Truncates, so the last entry needs the full 1.0: 0.39 gives int(1.95) = 1.
long FftMenuIndex(float value) { return static_cast<long>(5.0f * ClampUnit(value)); }
// Four entries, so 1.0 would give index 4 without the limit of 3.
long WindowMenuIndex(float value) { return std::min(3L, static_cast<long>(4.0f * ClampUnit(value))); }
// Truncation leaves 1 for full blur alone; 0.99 already shows Freeze as off.
float FreezeValue(float blur) { return static_cast<float>(static_cast<int>(ClampUnit(blur))); }

CParamDisplay* MakeDisplay(long column, CBitmap* background) {
  const long left = 25 + column * kColumnStep;
  // The kit's look: small font, light text on black, an accent frame.
  return new CParamDisplay(CRect(left, 191, left + kTrackWidth, 206), background);
}

// The order of the entries matters: valueChanged() computes the parameter from the chosen
// position.
COptionMenu* MakeMenu(CControlListener* listener, long row, long tag, CBitmap* background,
                      std::initializer_list<const char*> entries, CFont font) {
  const long top = 25 + row * kMenuStep;
  auto* menu = new COptionMenu(CRect(175, top, 225, top + kMenuHeight), listener, tag, background, nullptr, kNoFrame);
  menu->setTransparency(true);
  menu->setFont(font);
  menu->setFontColor(editorpalette::kText);
  for (const char* entry : entries) menu->addEntry(entry);
  return menu;
}

}  // namespace

LurvaneEditor::LurvaneEditor(AudioEffect* effect) : AEffGUIEditor(effect), background_(new CBitmap(kBackgroundBitmap)) {
  rect = {0, 0, 250, 300};  // top, left, bottom, right
}

// The frame goes first, since it uses the background.
LurvaneEditor::~LurvaneEditor() {
  if (frame != nullptr) close();
  background_->forget();
}

// Truncates rather than rounds: 0.999 reads "99%". The text buffer must hold 16 characters.
void LurvaneEditor::BlurToText(float value, char* text) {
  std::snprintf(text, 16, "%d%%", static_cast<int>(value * 100.0f));
}

void LurvaneEditor::PitchToText(float value, char* text) {
  std::snprintf(text, 16, "%.1f", static_cast<double>((value - 0.5f) * 48.0f));
}

// Host values between the entries' own still get an entry: 0.3 shows "x 4". NaN fails every
// comparison and shows "x 8".
long LurvaneEditor::OverlapToMenuIndex(float value) {
  if (value <= 0.125f) return 0;
  if (value <= 0.25f) return 1;
  if (value <= 0.5f) return 2;
  if (value <= 0.85f) return 3;
  return 4;
}

float LurvaneEditor::OverlapOfMenuIndex(long index) { return kOverlapValues[std::clamp(index, 0L, 4L)]; }

VstIntPtr LurvaneEditor::open(void* parent) {
  AEffGUIEditor::open(parent);
  Load(sliderTrack_, kSliderTrackBitmap);
  Load(sliderHandle_, kSliderHandleBitmap);
  Load(unused_, kUnusedBitmap);
  Load(menuBackground_, kMenuBitmap);
  Load(displayBackground_, kDisplayBitmap);
  Load(freezeButton_, kFreezeBitmap);
  Load(aboutPicture_, kAboutBitmap);

  frame = new CFrame(CRect(0, 0, 300, 250), parent, this);
  frame->setBackground(background_);

  CVerticalSlider** sliders[] = {&gateSlider_, &blurSlider_, &pitchSlider_};
  const long sliderTags[] = {kGate, kBlur, kPitch};
  const float defaults[] = {0.0f, 0.0f, 0.5f};
  for (long column = 0; column < 3; ++column) {
    const long left = 25 + column * kColumnStep;
    // 20 and 159 are positions of the handle's top edge in the panel. Its centre is 10 lower, at
    // 30 to 169, which is 10 to 149 within a track that starts at 20.
    auto* slider = new CVerticalSlider(CRect(left, 20, left + kTrackWidth, 180), this, sliderTags[column], 20, 159,
                                       sliderHandle_, sliderTrack_, CPoint(0, 0), kBottom);
    slider->setOffsetHandle(CPoint(1, 0));
    slider->setDefaultValue(defaults[column]);
    *sliders[column] = slider;
  }
  // Its height is half its picture's: off above on.
  freeze_ = new COnOffButton(CRect(177, 169, 255, 169 + 78 / 2), this, kBlur, freezeButton_);
  fftSizeMenu_ =
      MakeMenu(this, 0, kFftSize, menuBackground_, {"256", "512", "1024", "2048", "4096", "8192"}, kNormalFontBig);
  overlapsMenu_ = MakeMenu(this, 1, kOverlaps, menuBackground_, {"x 1", "x 2", "x 4", "x 6", "x 8"}, kNormalFontBig);
  windowMenu_ = MakeMenu(this, 2, kWinType, menuBackground_, {"hann", "hamm", "blackman", "bartlet"}, kNormalFont);
  // No converter here, so the gate shows the display's own number format, such as "0.50".
  gateDisplay_ = MakeDisplay(0, displayBackground_);
  blurDisplay_ = MakeDisplay(1, displayBackground_);
  blurDisplay_->setStringConvert(BlurToText);
  pitchDisplay_ = MakeDisplay(2, displayBackground_);
  pitchDisplay_->setStringConvert(PitchToText);
  about_ = new CSplashScreen(CRect(17, 222, 211, 238), this, kAboutTag, aboutPicture_, CRect(15, 15, 277, 233));

  // Needs all the controls built, because updateParameter() checks just the gate slider before
  // using the others.
  for (VstInt32 index = kOverlaps; index <= kPitch; ++index) updateParameter(index);
  for (CView* view :
       std::initializer_list<CView*>{gateSlider_, blurSlider_, pitchSlider_, freeze_, fftSizeMenu_, overlapsMenu_,
                                     windowMenu_, gateDisplay_, blurDisplay_, pitchDisplay_, about_}) {
    frame->addView(view);
  }
  if (!frame->isOpen()) {  // no display, or the parent is not a window
    close();
    return 0;
  }
  return 1;
}

void LurvaneEditor::releaseBitmaps() {
  for (CBitmap** bitmap : {&sliderTrack_, &sliderHandle_, &unused_, &menuBackground_, &displayBackground_,
                           &freezeButton_, &aboutPicture_}) {
    Release(*bitmap);
  }
}

// Deleting the frame also deletes the views added to it, so their pointers are only cleared here.
void LurvaneEditor::close() {
  delete frame;
  frame = nullptr;
  gateSlider_ = blurSlider_ = pitchSlider_ = nullptr;
  gateDisplay_ = blurDisplay_ = pitchDisplay_ = nullptr;
  freeze_ = nullptr;
  fftSizeMenu_ = overlapsMenu_ = windowMenu_ = nullptr;
  about_ = nullptr;
  releaseBitmaps();
  AEffGUIEditor::close();
}

void LurvaneEditor::updateParameter(VstInt32 index) {
  if (gateSlider_ == nullptr) return;  // closed
  const float value = effect->getParameter(index);
  switch (index) {
    case kOverlaps: overlapsMenu_->setCurrent(OverlapToMenuIndex(value)); break;
    case kFftSize: fftSizeMenu_->setCurrent(FftMenuIndex(value)); break;
    case kWinType: windowMenu_->setCurrent(WindowMenuIndex(value)); break;
    case kGate:
      gateSlider_->setValue(ClampUnit(value));
      gateDisplay_->setValue(ClampUnit(value));
      break;
    // Slider, display and Freeze button all show this one parameter, so a change through one must
    // reach the others.
    case kBlur:
      blurSlider_->setValue(ClampUnit(value));
      blurDisplay_->setValue(ClampUnit(value));
      freeze_->setValue(FreezeValue(value));
      break;
    case kPitch:
      pitchSlider_->setValue(ClampUnit(value));
      pitchDisplay_->setValue(ClampUnit(value));
      break;
    default: break;
  }
}

// Menus report an entry index, which is scaled to the parameter's range here: FFT entry 3 becomes
// 0.6, window entry 3 becomes 0.75. Freeze carries the blur tag, so switching it on sends full
// blur.
void LurvaneEditor::valueChanged(CDrawContext*, CControl* control) {
  const long tag = control->getTag();
  float value = control->getValue();
  switch (tag) {
    case kOverlaps: value = OverlapOfMenuIndex(static_cast<long>(value)); break;
    case kFftSize: value = static_cast<float>(static_cast<long>(value)) * 0.2f; break;
    case kWinType: value = static_cast<float>(static_cast<long>(value)) * 0.25f; break;
    case kGate:
    case kBlur:
    case kPitch: break;
    default: return;  // the about area
  }
  effect->setParameterAutomated(static_cast<VstInt32>(tag), value);
}

}  // namespace lurvane

/*
 * Builds the plug-in window and carries values both ways between its controls and the effect. open
 * creates the controls, fills them from the effect and files them by tag; valueChanged then sends
 * a user's change to the channel index and, where RealParameterOf names one, to the host parameter
 * of the unit being edited. In the other direction setParameter only leaves trace points and marks
 * in atomics, while updateParameter, idleDisplays and feedDisplay read the effect's current values
 * into the controls. close deletes the frame with its controls and clears the pointers to them, so
 * code that runs later has to check opened_ or the pointer.
 */
#include "plugins/pellix/pellix_editor.h"

#include <cmath>
#include <iterator>

#include "plugins/support/common/help_page.h"
#include "plugins/support/common/unit_value.h"

namespace pellix {
namespace {

enum BitmapId : long {
  kBackgroundBitmap = 128,
  kUnusedBitmap = 129,
  kAboutToggleBitmap = 130,
  kUnitSwitchBitmap = 131,
  kWetDryBackBitmap = 132,
  kWetDryHandleBitmap = 133,
  kXfadeBitmap = 134,
  kMeterOnBitmap = 135,
  kMeterOffBitmap = 136,
  kShapeKnobBitmap = 137,
  kButtonBitmap = 138,
  kUnitMeterOnBitmap = 139,
  kUnitMeterOffBitmap = 140,
  kLevelBackBitmap = 141,
  kLevelHandleBitmap = 142,
  kFineKnobBitmap = 143,
  kRateKnobBitmap = 144,
  kAboutBitmap = 145,
};

constexpr long kWidth = 435;
constexpr long kHeight = 323;
constexpr long kUnitSwitchTag = 77;
constexpr long kFxMenuTag = 100;
constexpr long kCycleMenuTag = 101;
constexpr long kRandomiseTag = 102;
constexpr long kCopyIndex = 103;
constexpr long kAboutToggleTag = 127;
constexpr long kAboutOverlayTag = 128;
constexpr long kDisplayTag = 139;
// The meters read channel indices 141 to 152 in sequence, so the rows of kMeterPlaces must keep
// that order.
constexpr long kFirstMeter = 141;
constexpr int kMeters = 12;

// Its corner (17, 13) and its size of 312 by 186 appear again as literals in valueChanged, where
// mouse positions become offsets. Change both together.
const CRect kDisplayArea(17, 13, 329, 199);

// The field images is the number of pictures stacked in the knob's bitmap strip, each
// kKnobImageHeight high.
struct KnobPlace {
  long tag;
  long x, y, width;
  long images;
  long bitmap;
};
// In drawing order.
constexpr KnobPlace kKnobs[] = {
    {78, 343, 35, 27, 14, kRateKnobBitmap},   {80, 372, 35, 27, 14, kRateKnobBitmap},
    {82, 400, 35, 27, 14, kRateKnobBitmap},   {79, 343, 70, 27, 120, kFineKnobBitmap},
    {81, 372, 70, 27, 120, kFineKnobBitmap},  {83, 400, 70, 27, 120, kFineKnobBitmap},
    {88, 343, 104, 27, 120, kFineKnobBitmap}, {89, 372, 104, 27, 120, kFineKnobBitmap},
    {90, 400, 104, 27, 120, kFineKnobBitmap}, {94, 343, 170, 27, 120, kFineKnobBitmap},
    {95, 372, 170, 27, 120, kFineKnobBitmap}, {91, 345, 138, 23, 6, kShapeKnobBitmap},
    {92, 374, 138, 23, 6, kShapeKnobBitmap},  {93, 402, 138, 23, 6, kShapeKnobBitmap},
};
constexpr long kKnobImageHeight = 20;
// The sliders' handle ranges, the handle's own extent included: the level sliders' height less
// 4, so that their handles stop short of the track's end, and the wet/dry slider's width.
constexpr long kLevelRange = 63 - 4;
constexpr long kWetDryRange = 163;
constexpr long kLevelHandleHeight = 9;
constexpr long kWetDryHandleWidth = 13;

// The position in this list is the FX type sent to the effect, so "volume" is 13. Reordering the
// entries would change what each one selects.
const char* const kFxTypes[] = {"LOW",          "BAND",         "HIGH",         "NOTCH",
                                "LP->shaper 1", "LP->shaper 2", "BP->shaper 1", "BP->shaper 2",
                                "HP->shaper 1", "N->shaper 1",  "N->shaper 2",  "X-Rectify",
                                "hard clip",    "volume",       "Peak",         "Power LP"};
// The effect gets the entry's position and not the number shown: "12" is sent as 10 and "256" as
// 17.
const char* const kCycles[] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",   "9",
                               "10", "12", "16", "24", "32", "48", "64", "128", "256"};

constexpr CColor kMenuBack{166, 170, 169, 255};
constexpr CColor kMenuShadow{126, 132, 132, 255};
constexpr CColor kCycleText{3, 12, 24, 255};

struct MeterPlace {
  long x, y, height;
  float decreaseStep;
};
// The first four rows are the input and output pairs, then comes a left and right pair for each
// unit. Row 6 reads index 147, which is unit 1's left meter.
constexpr MeterPlace kMeterPlaces[kMeters] = {
    {11, 241, 72, 0.1f},  {15, 241, 72, 0.1f},  {416, 241, 72, 0.1f},  {420, 241, 72, 0.1f},
    {30, 224, 26, 0.15f}, {34, 224, 26, 0.15f}, {56, 224, 26, 0.15f},  {60, 224, 26, 0.15f},
    {82, 224, 26, 0.15f}, {86, 224, 26, 0.15f}, {108, 224, 26, 0.15f}, {112, 224, 26, 0.15f},
};

// The caller holds the reference that new gives and must drop it with forget once the controls
// that use the bitmap have been made.
CBitmap* Bitmap(long id) { return new CBitmap(id); }

// A menu shows the entry a value names; a value naming none (an FX type of 16, which a
// randomise can give) leaves it showing what it showed.
void ShowEntry(COptionMenu* menu, float value) {
  // Negative values and NaN fail this test as well, so the cast sees only values that name an
  // entry.
  if (value >= 0.0f && value < static_cast<float>(menu->getNbEntries())) {
    menu->setCurrent(static_cast<long>(value));
  }
}

COptionMenu* MakeMenu(const CRect& area, CControlListener* listener, long tag, CColor text, CColor frameColor) {
  auto* menu = new COptionMenu(area, listener, tag, nullptr, nullptr, kShadowText);
  menu->setFont(kNormalFontVerySmall);
  menu->setFontColor(text);
  menu->setShadowColor(kMenuShadow);
  menu->setBackColor(kMenuBack);
  menu->setFrameColor(frameColor);
  menu->setHoriAlign(kCenterText);
  return menu;
}

}  // namespace

PellixEditor::PellixEditor(AudioEffect* effect) : AEffGUIEditor(effect), background_(new CBitmap(kBackgroundBitmap)) {
  // The array has no initialiser in the class, so the points get a value here before anything
  // reads them.
  for (auto& sample : trace_) sample.store(64, std::memory_order_relaxed);
  // The constants stand in when the bitmap reports no size. The size is settled here, before open
  // builds the frame from it.
  const long height = background_->getHeight() > 0 ? background_->getHeight() : kHeight;
  const long width = background_->getWidth() > 0 ? background_->getWidth() : kWidth;
  // The fields run top, left, bottom, right, which puts the height before the width.
  rect = {0, 0, static_cast<VstInt16>(height), static_cast<VstInt16>(width)};
}

PellixEditor::~PellixEditor() {
  // The frame goes first because it uses background_. That bitmap is kept from one open to the
  // next, so its reference is dropped here and not in close.
  if (frame != nullptr) close();
  background_->forget();
}

CColor PellixEditor::UnitColor(int unit) {
  switch (unit) {
    case 0: return CColor{110, 0, 0, 255};
    case 1: return CColor{120, 112, 26, 255};
    case 2: return CColor{16, 112, 16, 255};
    default: return CColor{0, 0, 127, 255};
  }
}

int PellixEditor::UnitOfSelection(float value) {
  // Rounding matters because the effect reads unit 3 back as 0.9999: times 3 that is 2.9997, which
  // truncation would turn into unit 2.
  const float scaled = std::nearbyint(value * 3.0f);
  // Written as a negation so that NaN also gives unit 0. The upper limit is tested before the
  // cast, so a huge value never reaches the conversion to int.
  if (!(scaled > 0.0f)) return 0;
  return scaled > 3.0f ? 3 : static_cast<int>(scaled);
}

// This must agree with MirroredHostParameter in the engine, or a control would change one
// parameter on the channel and automate another. Tag 79 with unit 2 gives 14. Tags 84 to 87 and 96
// to 99 ignore the unit, and the unit switch gives -1 because it mirrors no host parameter.
int PellixEditor::RealParameterOf(long tag, int unit) {
  switch (tag) {
    case 73: return 65;
    case 76: return 64;
    case 78: return 24 + unit;
    case 79: return 12 + unit;
    case 80: return 28 + unit;
    case 81: return 16 + unit;
    case 82: return 32 + unit;
    case 83: return 20 + unit;
    case 84:
    case 85:
    case 86:
    case 87: return 52 + static_cast<int>(tag - 84);
    case 88: return unit;
    case 89: return 4 + unit;
    case 90: return 8 + unit;
    case 91: return 40 + unit;
    case 92: return 44 + unit;
    case 93: return 48 + unit;
    case 94: return 36 + unit;
    case 95: return 60 + unit;
    case 96:
    case 97:
    case 98: return 56 + static_cast<int>(tag - 96);
    case 99: return 59;
    case kFxMenuTag: return 66 + unit;
    case kCycleMenuTag: return 70;
    default: return -1;
  }
}

VstIntPtr PellixEditor::open(void* parent) {
  aboutShown_ = 0;
  AEffGUIEditor::open(parent);
  // The effect asks for linear knobs from processing; the setting belongs to the GUI thread.
  setKnobMode(kLinearMode);
  // Several controls share some of these bitmaps, so each is loaded once and forgotten only after
  // the last control using it has been built.
  CBitmap* unitSwitch = Bitmap(kUnitSwitchBitmap);
  CBitmap* unused = Bitmap(kUnusedBitmap);
  CBitmap* fineKnob = Bitmap(kFineKnobBitmap);
  CBitmap* rateKnob = Bitmap(kRateKnobBitmap);
  CBitmap* wetDryBack = Bitmap(kWetDryBackBitmap);
  CBitmap* wetDryHandle = Bitmap(kWetDryHandleBitmap);
  CBitmap* meterOn = Bitmap(kMeterOnBitmap);
  CBitmap* meterOff = Bitmap(kMeterOffBitmap);
  CBitmap* aboutToggle = Bitmap(kAboutToggleBitmap);
  CBitmap* xfade = Bitmap(kXfadeBitmap);
  CBitmap* shapeKnob = Bitmap(kShapeKnobBitmap);
  CBitmap* button = Bitmap(kButtonBitmap);
  CBitmap* unitMeterOn = Bitmap(kUnitMeterOnBitmap);
  CBitmap* unitMeterOff = Bitmap(kUnitMeterOffBitmap);
  CBitmap* levelBack = Bitmap(kLevelBackBitmap);
  CBitmap* levelHandle = Bitmap(kLevelHandleBitmap);
  CBitmap* about = Bitmap(kAboutBitmap);
  unused->forget();

  frame = new CFrame(CRect(0, 0, rect.right, rect.bottom), parent, this);
  frame->setBackground(background_);
  for (CControl*& control : controls_) control = nullptr;

  // The starting value comes from the effect, looked up by the control's tag. The frame owns the
  // control from addView on, and controls_ keeps a plain pointer, so a tag must stay below that
  // array's 160 entries.
  auto add = [&](CControl* control, bool withDefault, float defaultValue) {
    control->setValue(effect->getParameter(static_cast<VstInt32>(control->getTag())));
    if (withDefault) control->setDefaultValue(defaultValue);
    frame->addView(control);
    controls_[control->getTag()] = control;
  };

  for (const KnobPlace& k : kKnobs) {
    CBitmap* strip = k.bitmap == kRateKnobBitmap ? rateKnob : k.bitmap == kFineKnobBitmap ? fineKnob : shapeKnob;
    add(new CAnimKnob(CRect(k.x, k.y, k.x + k.width, k.y + kKnobImageHeight), this, k.tag, k.images, kKnobImageHeight,
                      strip),
        true, 0.5f);
  }
  rateKnob->forget();
  fineKnob->forget();
  shapeKnob->forget();

  for (long i = 0; i < 4; ++i) {
    const long x = 27 + 26 * i;
    // The handle's top travels from 253 to 253 + 59 - 9 = 303. Being 9 high it then ends at 312, 4
    // short of the slider's end at 316.
    add(new CVerticalSlider(CRect(x, 253, x + 13, 316), this, 84 + i, 253, 253 + kLevelRange - kLevelHandleHeight,
                            levelHandle, levelBack, CPoint(0, 0), kBottom),
        true, 0.75f);
  }
  levelBack->forget();
  levelHandle->forget();

  // The strip holds four pictures, one for each unit. The integer division gives 21, the height of
  // the switch's area.
  add(new CHorizontalSwitch(CRect(342, 193, 429, 214), this, kUnitSwitchTag, 4, 85 / 4, 4, unitSwitch), true, 0.0f);
  unitSwitch->forget();

  auto* wetDry =
      new CHorizontalSlider(CRect(236, 272, 399, 290), this, 73, 236, 236 + kWetDryRange - kWetDryHandleWidth,
                            wetDryHandle, wetDryBack, CPoint(0, 0), kLeft);
  wetDry->setFreeClick(false);
  add(wetDry, true, 0.0f);
  wetDryBack->forget();
  wetDryHandle->forget();

  // The meters go into meters_ and not controls_, because idleDisplays feeds them on a path of
  // their own.
  for (int i = 0; i < kMeters; ++i) {
    const MeterPlace& m = kMeterPlaces[i];
    const bool main = i < 4;
    auto* meter = new CVuMeter(CRect(m.x, m.y, m.x + 3, m.y + m.height), main ? meterOn : unitMeterOn,
                               main ? meterOff : unitMeterOff, kFirstMeter + i, kVertical);
    meter->setDecreaseStepValue(m.decreaseStep);
    frame->addView(meter);
    meters_[i] = meter;
  }
  meterOn->forget();
  meterOff->forget();
  unitMeterOn->forget();
  unitMeterOff->forget();

  fxMenu_ = MakeMenu(CRect(335, 223, 403, 233), this, kFxMenuTag, UnitColor(0), UnitColor(0));
  for (const char* entry : kFxTypes) fxMenu_->addEntry(entry);
  frame->addView(fxMenu_);
  // This has to follow the addEntry loop: ShowEntry checks against the number of entries and would
  // refuse any value for an empty menu.
  ShowEntry(fxMenu_, effect->getParameter(kFxMenuTag));
  controls_[kFxMenuTag] = fxMenu_;
  cycleMenu_ = MakeMenu(CRect(375, 240, 403, 251), this, kCycleMenuTag, kCycleText, kBlackCColor);
  for (const char* entry : kCycles) cycleMenu_->addEntry(entry);
  frame->addView(cycleMenu_);
  ShowEntry(cycleMenu_, effect->getParameter(kCycleMenuTag));
  controls_[kCycleMenuTag] = cycleMenu_;

  display_ = new PellixPositionView(kDisplayArea, this, kDisplayTag);
  frame->addView(display_);

  const struct {
    long tag, x, y;
  } buttons[] = {{96, 40, 231}, {99, 129, 282}, {97, 66, 231}, {98, 92, 231}, {102, 408, 173}};
  for (const auto& b : buttons) {
    auto* onOff = new COnOffButton(CRect(b.x, b.y, b.x + 14, b.y + 14), this, b.tag, button);
    // Index 102 is a command with no stored value, so this button is not filled from the effect as
    // the others are.
    if (b.tag == kRandomiseTag) {
      onOff->setDefaultValue(0.0f);
      frame->addView(onOff);
      controls_[b.tag] = onOff;
    } else {
      add(onOff, true, 0.0f);
    }
  }
  button->forget();

  auto* aboutButton = new COnOffButton(CRect(123, 220, 299, 255), this, kAboutToggleTag, aboutToggle);
  frame->addView(aboutButton);
  controls_[kAboutToggleTag] = aboutButton;
  aboutToggle->forget();
  aboutOverlay_ = new PellixBitmapButton(CRect(0, 0, 0, 0), this, kAboutOverlayTag, about, kDisplayArea, CPoint(0, 0));
  frame->addView(aboutOverlay_);
  controls_[kAboutOverlayTag] = aboutOverlay_;
  about->forget();
  add(new COnOffButton(CRect(274, 293, 361, 312), this, 76, xfade), true, 0.0f);
  xfade->forget();

  for (int unit = 0; unit < kUnits; ++unit) {
    viewX_[unit] = viewY_[unit] = 0.5f;
    viewSize_[unit] = 6.0f;
  }
  editUnit_ = 0;
  // Set once the controls exist, since idle and updateParameter start to act on them from here.
  opened_ = true;
  selectUnit(effect->getParameter(kUnitSwitchTag));
  feedDisplay();
  if (!frame->isOpen()) {  // no display, or the parent is not a window
    // A failed open is undone completely, so no pointer into the deleted frame is left and a later
    // open starts afresh.
    close();
    return 0;
  }
  return 1;
}

void PellixEditor::close() {
  // Cleared before the frame is deleted, so that an idle or updateParameter call arriving during
  // the teardown returns at once.
  opened_ = false;
  // Deleting the frame destroys the controls it owns. The pointers below would dangle otherwise,
  // and the null checks elsewhere depend on their being cleared.
  delete frame;
  frame = nullptr;
  for (CControl*& control : controls_) control = nullptr;
  for (CVuMeter*& meter : meters_) meter = nullptr;
  fxMenu_ = cycleMenu_ = nullptr;
  display_ = nullptr;
  aboutOverlay_ = nullptr;
  AEffGUIEditor::close();
}

// Gives null for a tag outside the array, for one without a control and while the editor is
// closed, so callers must test the result.
CControl* PellixEditor::controlOfTag(long tag) const {
  return tag >= 0 && tag < static_cast<long>(std::size(controls_)) ? controls_[tag] : nullptr;
}

void PellixEditor::setParameter(VstInt32 index, float value) {
  // Any thread: numbers into atomics and marks, nothing else.
  if (index == kRandomiseTag) randomiseEchoed_.store(true, std::memory_order_relaxed);
  // A trace point arrives as two messages: index 74 names the point and index 75 then brings its
  // value.
  if (index == 74) {
    traceIndex_.store(static_cast<int>(value), std::memory_order_relaxed);
  } else if (index == 75) {
    int at = traceIndex_.load(std::memory_order_relaxed);
    // A position outside the trace is written to point 0 instead of past the array.
    if (at < 0 || at >= PellixPositionView::kTraceSamples) at = 0;
    trace_[at].store(static_cast<int>(value), std::memory_order_relaxed);
    // The release pairs with the acquire in feedDisplay: once the mark is seen there, the points
    // stored before it are visible too.
    traceChanged_.store(true, std::memory_order_release);
  }
  AEffGUIEditor::setParameter(index, value);
}

// The argument only decides editUnit_, and with it the unit whose parameters valueChanged sends.
// The switch, the highlight and the colours follow a fresh read of index 77.
void PellixEditor::selectUnit(float value) {
  editUnit_ = UnitOfSelection(value);
  const float selected = effect->getParameter(kUnitSwitchTag);
  if (CControl* unitSwitch = controlOfTag(kUnitSwitchTag)) unitSwitch->setValue(selected);
  if (fxMenu_ == nullptr) return;
  ShowEntry(fxMenu_, effect->getParameter(kFxMenuTag));
  // The effect reads back 0, 0.3333, 0.6666 or 0.9999. Times 4 these are 0, 1.33, 2.67 and 4 less
  // a little, which truncate to units 0 to 3.
  const int k = static_cast<int>(selected * 4.0f);
  if (display_ != nullptr) {
    display_->setHighlightUnit(k);
    display_->setDirty();
  }
  const CColor color = UnitColor(k < 1 ? 0 : k < 2 ? 1 : k < 3 ? 2 : 3);
  fxMenu_->setFontColor(color);
  fxMenu_->setFrameColor(color);
}

void PellixEditor::updateParameter(VstInt32 index) {
  if (!opened_) return;
  // The value is read now and not carried along with the notice, so after several quick changes
  // the control shows the latest one.
  const float value = effect->getParameter(index);
  switch (index) {
    // Both the host parameter and its channel mirror lead here, and the menu is filled from the
    // mirror in either case.
    case 70:
    case kCycleMenuTag:
      if (cycleMenu_ != nullptr) ShowEntry(cycleMenu_, effect->getParameter(kCycleMenuTag));
      return;
    case kUnitSwitchTag: selectUnit(value); return;
    case kRandomiseTag:
      if (CControl* randomise = controlOfTag(kRandomiseTag)) randomise->setValue(0.0f);
      return;
    default: break;
  }
  // Three blocks of four hold X, Y and size: index 110 is 6 past the start, so it is unit 2 in
  // viewY_. The numbers are only stored here, and feedDisplay passes them to the display.
  if (index >= 104 && index <= 115) {
    const int unit = (index - 104) % 4;
    float* entries = index < 108 ? viewX_ : index < 112 ? viewY_ : viewSize_;
    entries[unit] = value;
    return;
  }
  if (index == kFxMenuTag) {
    if (fxMenu_ != nullptr) ShowEntry(fxMenu_, value);
    return;
  }
  if (index == 73 || index == 76 || (index >= 78 && index <= 99)) {
    // The value goes into the control directly and not through valueChanged, so what came from the
    // effect is not sent back to it.
    if (CControl* control = controlOfTag(index)) control->setValue(value);
  }
}

void PellixEditor::idle() {
  if (!opened_) return;
  AEffGUIEditor::idle();
  // opened_ is tested again in case the editor was closed during the base idle. While the about
  // picture is shown the display is not fed, so it does not ask to be redrawn.
  if (opened_ && display_ != nullptr && aboutShown_ < 1) feedDisplay();
}

// Meters before the frame draws, so that they show this idle's values.
void PellixEditor::idleDisplays() {
  for (int i = 0; i < kMeters; ++i) {
    if (meters_[i] == nullptr) continue;
    const float v = effect->getParameter(kFirstMeter + i);
    // The arctangent squeezes loud levels together: on a main meter 0.1 gives about 0.31 and 1.0
    // only 1.26. A unit meter at 1.0 gives about 1.55.
    meters_[i]->setValue(i < 4 ? std::atan((v + v) * 1.58f) : std::atan(v * 1.68f) * 1.5f);
  }
}

// Unit positions and trace points for the display's next redraw. While a unit is away from
// the origin the display is redrawn every idle (this also lets a drag in it report).
void PellixEditor::feedDisplay() {
  for (int unit = 0; unit < kUnits; ++unit) {
    viewX_[unit] = effect->getParameter(104 + unit);
    viewY_[unit] = effect->getParameter(108 + unit);
    viewSize_[unit] = effect->getParameter(112 + unit);
  }
  bool redraw = false;
  for (int unit = 0; unit < kUnits; ++unit) {
    if (viewX_[unit] != 0.0f || viewY_[unit] != 0.0f) redraw = true;
    // The size reaches the display as a whole number: the effect supplies 16 times the unit's Z,
    // and the cast drops the fraction.
    display_->setUnitPosition(viewX_[unit], viewY_[unit], unit, static_cast<int>(viewSize_[unit]));
  }
  // The mark is cleared before the points are copied. A point that arrives during the copy sets it
  // again and is picked up at the next idle.
  if (traceChanged_.exchange(false, std::memory_order_acquire)) {
    for (int i = 0; i < PellixPositionView::kTraceSamples; ++i) {
      display_->setTraceIndex(i);
      display_->setTraceValue(trace_[i].load(std::memory_order_relaxed));
    }
    redraw = true;
  }
  if (redraw) display_->setDirty();
}

// Clearing the mark first means that only an echo arriving during this send resets the button, not
// one left over from earlier.
template <class Send>
void PellixEditor::sendFromRandomise(CControl* button, Send send) {
  randomiseEchoed_.store(false, std::memory_order_relaxed);
  send();
  if (randomiseEchoed_.exchange(false, std::memory_order_relaxed)) button->setValue(0.0f);
}

void PellixEditor::valueChanged(CDrawContext* context, CControl* control) {
  const long tag = control->getTag();
  // Control tags are sent as channel indices, so a tag this low would reach a host parameter or
  // the tempo directly.
  if (tag <= 72) return;
  // The randomise button is held back because the modifier keys decide below what is sent for it.
  if (tag != kRandomiseTag) {
    effect->setParameterAutomated(static_cast<VstInt32>(tag), control->getValue());
    control->update(context);
  }
  const float v = control->getValue();
  // The change is sent twice, to the channel index first and then to the host parameter: an
  // X-depth of 0.7 with unit 2 edited goes to 79 and then to 14.
  const int real = RealParameterOf(tag, editUnit_);
  if (real >= 0) {
    effect->setParameterAutomated(real, v);
    return;
  }
  switch (tag) {
    case kAboutToggleTag:
    case kAboutOverlayTag:
      // Either control can start the change, so the new state is written to both and they stay in
      // step.
      aboutShown_ = static_cast<int>(v) != 0 ? 1 : 0;
      aboutOverlay_->setValue(static_cast<float>(aboutShown_));
      controls_[kAboutToggleTag]->setValue(static_cast<float>(aboutShown_));
      // Hidden again: the live display comes back at once.
      if (aboutShown_ == 0 && display_ != nullptr) display_->setDirty();
      control->update(context);
      return;
    case kRandomiseTag: {
      // A Shift click copies the previous unit, an Alt click randomises it with its FX type;
      // the effect's echo resets the button, so the value sent last is then 0 and the unit is
      // not randomised once more.
      const long buttons = context->getMouseButtons();
      // The comparison is exact: Shift together with Alt, or with a second mouse button, matches
      // neither case and is sent as a plain click.
      if (buttons == (kLButton | kShift)) {
        if (v >= 0.1f)
          sendFromRandomise(control, [&] { effect->setParameter(kCopyIndex, 1.0f); });
        else
          sendFromRandomise(control, [&] { effect->setParameterAutomated(kRandomiseTag, v); });
      } else if (buttons == (kLButton | kAlt)) {
        // 3.0 is above the 1.0 past which RandomiseUnit also draws an FX type. A plain click sends
        // the button's own 1.0 and leaves the type alone.
        if (v >= 0.1f)
          sendFromRandomise(control, [&] { effect->setParameter(kRandomiseTag, 3.0f); });
        else
          sendFromRandomise(control, [&] { effect->setParameterAutomated(kRandomiseTag, v); });
      }
      // v still holds the value from before the sends above, so the control is read again here to
      // pick up a reset.
      sendFromRandomise(control, [&] { effect->setParameterAutomated(kRandomiseTag, control->getValue()); });
      control->update(context);
      return;
    }
    case kDisplayTag: {
      if (display_ == nullptr) return;
      if (aboutShown_ < 1) {
        CPoint where;
        context->getMouseLocation(where);
        // A press at (173, 106) gives 156 / 312 = 0.5 across and 1 - 93 / 186 = 0.5 up. Y is
        // flipped because screen coordinates grow downwards, and a drag outside the display stays
        // at 0 or 1.
        const float x = plugincommon::ClampUnit((where.h - 17) / 312.0f);
        const float y = plugincommon::ClampUnit(1.0f - (where.v - 13) / 186.0f);
        switch (context->getMouseButtons()) {
          // Indices 116 to 118 move the selected unit alone, and 119 to 121, used with Alt, shift
          // the four units together. They are sent without automation because the engine itself
          // automates the offsets it changes.
          case kRButton: effect->setParameter(118, y); break;
          case kRButton | kAlt: effect->setParameter(121, y); break;
          case kLButton:
            effect->setParameter(116, x);
            effect->setParameter(117, y);
            break;
          case kLButton | kAlt:
            effect->setParameter(119, x);
            effect->setParameter(120, y);
            break;
          default: break;
        }
      } else if (display_->gestureEnded()) {
        // Waiting for the gesture to end keeps a held button from opening the page again with each
        // report of the drag.
        plugincommon::OpenHelpPage("pellix.html");
      }
      return;
    }
    // The unit switch ends here: its channel index has been sent above, and editUnit_ follows when
    // updateParameter handles index 77.
    default: return;
  }
}

}  // namespace pellix

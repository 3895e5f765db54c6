/*
 * Builds the plug-in's window from VSTGUI controls and keeps it and the effect's parameters in
 * step. Most control tags are parameter indexes: a user's action arrives in valueChanged, which
 * sends it with setParameterAutomated, and changes from the effect come back through
 * updateParameter. Radio-style buttons are handled as groups whose stored state, not the clicked
 * button, decides what is lit. The tempo sync lamp, parameter 20, decides how the frequency knob
 * and its display are read. open creates the views and close drops every pointer to them, so code
 * that can run outside that span checks for null.
 */
#include "plugins/brindleflux/brindleflux_editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

#include "plugins/brindleflux/brindleflux_effect.h"
#include "plugins/brindleflux/brindleflux_program.h"
#include "plugins/support/common/help_page.h"

namespace brindleflux {
namespace {

// The background is loaded once for the editor's lifetime, as its size gives the window's size.
// Pictures 229 to 255 are loaded at each open and released at each close.
constexpr long kBackgroundBitmap = 228;
constexpr long kFirstBitmap = 229;
constexpr long kLastBitmap = 255;

// Tags for controls that are not plain parameters. They must stay clear of the parameter indexes
// in use, since valueChanged tells both kinds apart by this one number.
constexpr long kLoadTag = 32;
constexpr long kPathTag = 34;
constexpr long kLogoTag = 35;
constexpr long kAboutTag = 252;

// Limits between the three states. The values sent for them are 0, 0.5 and 1, which lie well
// inside the three ranges.
constexpr float kLow = 0.33f;
constexpr float kHigh = 0.66f;

// The lamps with their buttons: parameter, lamp and button top-left corners, lamp and button
// pictures.
struct LampPlace {
  // Also the tag shared by the lamp and its button: the button reports clicks under it, and lamps_
  // is indexed by it.
  int parameter;
  long lampX, lampY, buttonX, buttonY;
  long lampBitmap, buttonBitmap;
};
// In each row the button sits directly above its lamp and centred on it: the button is 19 x 15 and
// the lamp 25 x 8, so its left edge is 3 further right and its top 15 higher. Row 24, for example,
// has the lamp at 7, 231 and the button at 10, 216. Move both together.
constexpr LampPlace kLamps[] = {
    {7, 428, 114, 431, 99, 234, 233},   {15, 302, 18, 305, 3, 238, 235},    {22, 193, 18, 196, 3, 237, 235},
    {27, 84, 18, 87, 3, 236, 235},      {24, 7, 231, 10, 216, 248, 247},    {25, 7, 261, 10, 246, 248, 247},
    {9, 224, 141, 227, 126, 248, 247},  {10, 224, 171, 227, 156, 248, 247}, {11, 224, 201, 227, 186, 248, 247},
    {12, 224, 231, 227, 216, 248, 247}, {13, 224, 261, 227, 246, 248, 247}, {29, 224, 368, 227, 353, 249, 247},
    {18, 142, 171, 145, 156, 250, 233}, {19, 142, 201, 145, 186, 250, 233}, {20, 115, 261, 118, 246, 248, 247},
    {21, 115, 291, 118, 276, 248, 247}, {28, 115, 321, 118, 306, 249, 247},
};

// The lamps of the listen buttons along the top come first in kLamps.
constexpr std::size_t kTopLamps = 4;

const CColor kPathColor{26, 50, 52, 255};
const CColor kPathText{75, 203, 202, 255};

// Tells the user through the desktop's message dialog, as the file dialog is shown.
void DesktopMessage(const std::string& text) {
  int status = 0;
  std::string output;
  // kdialog is tried only when zenity could not be run. The text is passed as one argument, and
  // --no-markup stops zenity from reading characters such as < as markup. The exit status and
  // output are not used.
  if (!fileselector::RunAndRead({"zenity", "--warning", "--no-markup", "--text", text}, status, output)) {
    fileselector::RunAndRead({"kdialog", "--sorry", text}, status, output);
  }
}

// Guards the lamps_ lookup in valueChanged: a tag found here is a valid index into that array.
bool IsLamp(long tag) {
  for (const LampPlace& lamp : kLamps)
    if (lamp.parameter == tag) return true;
  return false;
}

}  // namespace

// Adds two gestures to the stock knob: a right click or control-click restores the default, and an
// event without the left button sets the value from the pointer's angle. beginEdit and endEdit
// enclose each change so that it counts as one complete edit.
void BrindlefluxKnob::mouse(CDrawContext* context, CPoint& where, long buttons) {
  if (!getMouseEnabled()) return;
  // This test must come before the next one, because a right click also lacks the left button and
  // would otherwise set the value by angle.
  if (buttons == kRButton || buttons == (kLButton | kControl)) {
    beginEdit();
    value = defaultValue;
    setDirty();
    valueChangedByUser(context);
    endEdit();
    return;
  }
  if ((buttons & kLButton) == 0) {
    beginEdit();
    value = KnobGesture::valueOfAngle(KnobGesture::angleOf(size, where));
    // The angle may give a value outside the knob's range; bounceValue limits it before it is
    // sent.
    bounceValue();
    setDirty();
    valueChangedByUser(context);
    endEdit();
    return;
  }
  // Plain left-button dragging is left to the base class.
  CAnimKnob::mouse(context, where, buttons);
}

BrindlefluxEditor::BrindlefluxEditor(BrindlefluxEffect* effect)
    : AEffGUIEditor(effect),
      showMessage(DesktopMessage),
      brindleflux_(effect),
      background_(new CBitmap(kBackgroundBitmap)),
      fileSelector_(effect) {
  // If the picture could not be loaded its size is 0, and the window takes the fixed size that the
  // control positions are laid out for.
  const long width = background_->getWidth() > 0 ? background_->getWidth() : 467;
  const long height = background_->getHeight() > 0 ? background_->getHeight() : 400;
  // The fields of rect are in the order top, left, bottom, right, hence height before width.
  rect = {0, 0, static_cast<VstInt16>(height), static_cast<VstInt16>(width)};
}

BrindlefluxEditor::~BrindlefluxEditor() {
  // The window has to go first, since its frame and sliders still use the background picture.
  if (frame != nullptr) close();
  background_->forget();
}

// Maps a parameter value to one of four buttons. Each limit belongs to the upper state, so the
// values of OscTypeValue map back to their own state: 0.25 gives 1, 0.5 gives 2 and 1.0 gives 3.
int BrindlefluxEditor::OscTypeState(float value) {
  if (value < 0.25f) return 0;
  if (value < 0.5f) return 1;
  return value < 0.75f ? 2 : 3;
}

int BrindlefluxEditor::ThreeWayState(float value) {
  if (value < kLow) return 0;
  return value < kHigh ? 1 : 2;
}

// state must be 0 to 3; it indexes the table without a check.
float BrindlefluxEditor::OscTypeValue(int state) {
  static constexpr float kValues[] = {0.0f, 0.25f, 0.5f, 1.0f};
  return kValues[state];
}

float BrindlefluxEditor::ThreeWayValue(int state) { return 0.5f * static_cast<float>(state); }

// Turns the knob position w into the parameter value -0.5 * log10(1 - w), the inverse of
// KnobOfFreeFrequency. A position of 0.9 gives 0.5 and 0.99 gives 1.0; anything higher is held at
// 1.0.
float BrindlefluxEditor::FreeFrequencyOfKnob(float w) {
  // Catches 1.0, where the logarithm would be infinite, and also NaN, for which the comparison is
  // false.
  if (!(w < 1.0f)) return 1.0f;
  return std::min(1.0f, -0.5f * std::log10(1.0f - w));
}

// The top frequency value 1.0 puts the knob at 0.99, not 1.0, so a knob turned fully up is moved
// back slightly.
float BrindlefluxEditor::KnobOfFreeFrequency(float v) { return 1.0f - std::pow(10.0f, -2.0f * v); }

float BrindlefluxEditor::groupValue(const Group& group, int state) const {
  if (group.parameter == oscType_.parameter) return OscTypeValue(state);
  if (group.parameter == oldMode_.parameter) return state != 0 ? 1.0f : 0.0f;
  return ThreeWayValue(state);
}

// Returns null for a parameter that belongs to no group, which is how valueChanged recognises
// group buttons.
BrindlefluxEditor::Group* BrindlefluxEditor::groupOf(int parameter) {
  for (Group* group : {&oscType_, &modSource_, &carSource_, &modType_, &oldMode_})
    if (group->parameter == parameter) return group;
  return nullptr;
}

// parameter must be one of the five group parameters, as the result of groupOf is used without a
// null check. The const_cast only lets this reuse groupOf; nothing is changed.
int BrindlefluxEditor::groupState(int parameter) const {
  return const_cast<BrindlefluxEditor*>(this)->groupOf(parameter)->state;
}

std::string BrindlefluxEditor::shownPath() const {
  return pathField_ != nullptr ? pathField_->getText() : std::string();
}

VstIntPtr BrindlefluxEditor::open(void* parent) {
  // Group states are read before any button exists, because addGroupButton lights the button that
  // matches. This also picks up changes made while the window was closed, which updateParameter
  // ignores.
  oscType_.state = OscTypeState(effect->getParameter(17));
  modSource_.state = ThreeWayState(effect->getParameter(5));
  carSource_.state = ThreeWayState(effect->getParameter(6));
  modType_.state = ThreeWayState(effect->getParameter(4));
  oldMode_.state = effect->getParameter(30) < 0.5f ? 0 : 1;
  AEffGUIEditor::open(parent);
  bitmaps_.clear();
  for (long id = kFirstBitmap; id <= kLastBitmap; ++id) bitmaps_.push_back(new CBitmap(id));
  // Picture ids are turned into positions by subtracting the first id, so the loop above must load
  // them without gaps: 245 is entry 16.
  auto bitmap = [&](long id) { return bitmaps_[static_cast<std::size_t>(id - kFirstBitmap)]; };
  setKnobMode(kLinearMode);

  frame = new CFrame(CRect(0, 0, rect.right, rect.bottom), parent, this);
  frame->setBackground(background_);
  for (CControl*& control : plain_) control = nullptr;
  for (CMovieBitmap*& lamp : lamps_) lamp = nullptr;
  for (Group* group : {&oscType_, &modSource_, &carSource_, &modType_, &oldMode_}) group->buttons.clear();

  // Adds a control whose value is the parameter itself and records it under its tag, where
  // updateParameter finds it.
  auto addPlain = [&](CControl* control) {
    control->setValue(effect->getParameter(static_cast<VstInt32>(control->getTag())));
    frame->addView(control);
    plain_[control->getTag()] = control;
  };
  // Sliders: the track is the background picture under them.
  for (const auto& [tag, left] : {std::pair{0L, 428L}, std::pair{2L, 388L}, std::pair{1L, 348L}}) {
    // The handle's top edge travels from 125 to 245: the track ends at 256 and the handle is 11
    // high. The horizontal slider follows the same sum, 463 - 11 = 452.
    addPlain(new CVerticalSlider(CRect(left, 125, left + 26, 256), this, tag, 125, 245, bitmap(230), background_,
                                 CPoint(left, 125), kBottom));
  }
  addPlain(new CHorizontalSlider(CRect(332, 315, 463, 341), this, 3, 332, 452, bitmap(231), background_,
                                 CPoint(332, 315), kLeft));

  auto addGroupButton = [&](Group& group, int state, const CRect& area, long id) {
    // All buttons of a group share the group's parameter as their tag, so groupClicked has to find
    // the clicked one by its value.
    auto* button = new COnOffButton(area, this, group.parameter, bitmap(id));
    // Source buttons are added from state 2 down, so the list grows to full size at the first one
    // and the lower places are filled afterwards.
    if (group.buttons.size() <= static_cast<std::size_t>(state)) group.buttons.resize(state + 1);
    group.buttons[state] = button;
    button->setValue(state == group.state ? 1.0f : 0.0f);
    frame->addView(button);
  };
  for (int state : {2, 1, 0}) {
    // State 2 lies over the input column, 1 over the oscillator and 0 over the wave file, the
    // reverse of the order on screen.
    const long left = state == 2 ? 5 : state == 1 ? 114 : 223;
    addGroupButton(modSource_, state, CRect(left, 27, left + 84, 43), 245);
  }
  for (int state : {2, 1, 0}) {
    const long left = state == 2 ? 5 : state == 1 ? 114 : 223;
    addGroupButton(carSource_, state, CRect(left, 44, left + 84, 60), 246);
  }
  addPlain(new COnOffButton(CRect(10, 127, 47, 143), this, 26, bitmap(251)));
  for (int state = 0; state < 3; ++state) {
    addGroupButton(modType_, state, CRect(334, 30 + 20 * state, 353, 44 + 20 * state), 232);
  }
  addGroupButton(oldMode_, 0, CRect(10, 156, 29, 171), 254);
  addGroupButton(oldMode_, 1, CRect(10, 186, 29, 201), 255);
  for (int state = 0; state < 4; ++state) {
    addGroupButton(oscType_, state, CRect(118, 126 + 30 * state, 137, 141 + 30 * state), 241 + state);
  }

  // The four listen lamps along the top, the load and "Trigger " buttons, then the others.
  for (std::size_t i = 0; i < std::size(kLamps); ++i) {
    const LampPlace& l = kLamps[i];
    // The lamp has no listener and only shows a value; the button added below takes the clicks
    // under the same tag.
    auto* lamp = new CMovieBitmap(CRect(l.lampX, l.lampY, l.lampX + 25, l.lampY + 8), nullptr, l.parameter, 2, 8,
                                  bitmap(l.lampBitmap));
    lamp->setValue(effect->getParameter(l.parameter));
    frame->addView(lamp);
    lamps_[l.parameter] = lamp;
    frame->addView(new CKickButton(CRect(l.buttonX, l.buttonY, l.buttonX + 19, l.buttonY + 15), this, l.parameter, 15,
                                   bitmap(l.buttonBitmap)));
    if (i == kTopLamps - 1) {
      frame->addView(new CKickButton(CRect(227, 276, 246, 291), this, kLoadTag, 15, bitmap(239)));
      frame->addView(new CKickButton(CRect(227, 326, 246, 341), this, 14, 15, bitmap(240)));
    }
  }

  addPlain(new BrindlefluxKnob(CRect(231, 78, 259, 106), this, 8, 31, 28, bitmap(229)));
  addPlain(new BrindlefluxKnob(CRect(13, 78, 41, 106), this, 23, 31, 28, bitmap(229)));
  // A stock CAnimKnob, unlike the two knobs above. It is registered in plain_ by hand, but
  // showFrequency sets its value because its position follows a curve.
  auto* oscKnob = new CAnimKnob(CRect(122, 78, 150, 106), this, 16, 31, 28, bitmap(229));
  oscKnob->setValue(effect->getParameter(16));
  frame->addView(oscKnob);
  plain_[16] = oscKnob;

  frame->addView(new CKickButton(CRect(436, 370, 462, 396), this, kLogoTag, 26, bitmap(253)));
  // The last rectangle is where the opened picture appears, and its 344 x 214 size matches picture
  // 252.
  frame->addView(new CSplashScreen(CRect(9, 339, 36, 364), this, kAboutTag, bitmap(252), CRect(62, 72, 406, 286)));
  pathField_ = new CTextEdit(CRect(224, 304, 321, 318), this, kPathTag, "");
  pathField_->setFont(kNormalFontSmall);
  pathField_->setBackColor(kPathColor);
  pathField_->setFrameColor(kPathColor);
  pathField_->setFontColor(kPathText);
  pathField_->setHoriAlign(kLeftText);
  pathField_->setText(brindleflux_->GetWaveFileName());
  frame->addView(pathField_);

  frequencyDisplay_ = new CParamDisplay(CRect(160, 90, 213, 106));
  frequencyDisplay_->setFont(kNormalFontSmall);
  frequencyDisplay_->setBackColor(CColor{27, 50, 52, 255});
  frequencyDisplay_->setFontColor(CColor{212, 208, 200, 255});
  frequencyDisplay_->setFrameColor(CColor{51, 96, 101, 255});
  frame->addView(frequencyDisplay_);
  // The knob's raw value goes back to the effect, whose echo puts the knob on the frequency's
  // curve (or on the note value with sync); the display shows the frequency in Hz or as a
  // note value.
  effect->setParameterAutomated(16, oscKnob->getValue());
  // Has to run after the lamps are made, as it reads the tempo sync lamp to choose between curve
  // and note value.
  showFrequency();
  showFrequencyText(effect->getParameter(20));

  if (!frame->isOpen()) {  // no display, or the parent is not a window
    // close undoes everything built so far, so a failed open leaves no views or pictures behind.
    close();
    return 0;
  }
  return 1;
}

void BrindlefluxEditor::close() {
  // Deleting the frame also deletes the views added to it, so every stored view pointer is cleared
  // straight after. The pictures are released last, when no control uses them any more.
  delete frame;
  frame = nullptr;
  for (CControl*& control : plain_) control = nullptr;
  for (CMovieBitmap*& lamp : lamps_) lamp = nullptr;
  for (Group* group : {&oscType_, &modSource_, &carSource_, &modType_, &oldMode_}) group->buttons.clear();
  pathField_ = nullptr;
  frequencyDisplay_ = nullptr;
  for (CBitmap* bitmap : bitmaps_) bitmap->forget();
  bitmaps_.clear();
  AEffGUIEditor::close();
}

// Sets every button of the group, so exactly one is lit whatever a click did to the buttons
// before.
void BrindlefluxEditor::showState(Group& group, int state) {
  group.state = state;
  for (std::size_t k = 0; k < group.buttons.size(); ++k)
    group.buttons[k]->setValue(static_cast<int>(k) == state ? 1.0f : 0.0f);
}

void BrindlefluxEditor::UpdateOscTypeGroup(int index) {
  showState(oscType_, OscTypeState(effect->getParameter(index)));
}

void BrindlefluxEditor::UpdateModSourceGroup(int index) {
  const int state = ThreeWayState(effect->getParameter(index));
  // The two sources may not share state 0 or 1, while state 2 may be used by both. On a clash the
  // buttons keep their old state: with the carrier at 1, a value of 0.5 changes nothing here.
  if (state < 2 && state == carSource_.state) return;  // the carrier has it
  showState(modSource_, state);
  // ResetSources is called only here, for modulator states 0 and 1; the carrier's update does not
  // call it.
  if (state < 2) brindleflux_->ResetSources();
}

void BrindlefluxEditor::UpdateCarSourceGroup(int index) {
  const int state = ThreeWayState(effect->getParameter(index));
  if (state < 2 && state == modSource_.state) return;  // the modulator has it
  showState(carSource_, state);
}

void BrindlefluxEditor::UpdateModTypeGroup(int index) {
  showState(modType_, ThreeWayState(effect->getParameter(index)));
}

void BrindlefluxEditor::UpdateOldModeGroup(int index) {
  showState(oldMode_, effect->getParameter(index) < 0.5f ? 0 : 1);
}

void BrindlefluxEditor::updateParameter(VstInt32 index) {
  // The effect may report changes while no window is open; open reads the current values later.
  if (frame == nullptr) return;
  const float value = effect->getParameter(index);
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 8:
    case 23:
    case 26:
      if (plain_[index] != nullptr) plain_[index]->setValue(value);
      return;
    case 4: UpdateModTypeGroup(index); return;
    case 5: UpdateModSourceGroup(index); return;
    case 6: UpdateCarSourceGroup(index); return;
    case 17: UpdateOscTypeGroup(index); return;
    case 30: UpdateOldModeGroup(index); return;
    case 16: showFrequency(); return;
    case 20:
      if (lamps_[20] != nullptr) lamps_[20]->setValue(value);
      showFrequencyText(value);
      return;
    case kLoadTag:
      if (pathField_ != nullptr) pathField_->setText(brindleflux_->GetWaveFileName());
      return;
    default: break;
  }
  // Indexes without a lamp, such as the trigger's 14, hold null in lamps_ and are skipped.
  if (index >= 0 && index < 32 && lamps_[index] != nullptr) lamps_[index]->setValue(value);
}

// The knob at the frequency (through its curve; the note value itself with sync), the display
// in Hz or as a note value.
void BrindlefluxEditor::showFrequency() {
  const float frequency = effect->getParameter(16);
  // The mode comes from the lamp, not from the effect, so whoever switches sync must set the lamp
  // before the frequency is sent or shown.
  const bool sync = lamps_[20] != nullptr && lamps_[20]->getValue() >= 0.5f;
  if (plain_[16] != nullptr) plain_[16]->setValue(sync ? frequency : KnobOfFreeFrequency(frequency));
  if (frequencyDisplay_ != nullptr) {
    frequencyDisplay_->setStringConvert(sync ? BrindlefluxNoteValueText : BrindlefluxFreqText);
    frequencyDisplay_->setValue(frequency);
    // The text can change with the converter alone while the number stays the same, so a redraw is
    // asked for every time.
    frequencyDisplay_->setDirty();
  }
}

// Tempo sync switched from outside: the display's text follows; the knob and the value stay.
void BrindlefluxEditor::showFrequencyText(float tempoSync) {
  if (frequencyDisplay_ == nullptr) return;
  frequencyDisplay_->setStringConvert(tempoSync < 0.5f ? BrindlefluxFreqText : BrindlefluxNoteValueText);
  frequencyDisplay_->setDirty();
}

// A path the effect holds now but the field does not show (a program change, a reload that
// failed): the field follows.
void BrindlefluxEditor::idleDisplays() {
  // While the user is typing, the field is left alone, or the unfinished text would be
  // overwritten.
  if (pathField_ == nullptr || pathField_->isEditing()) return;
  const char* path = brindleflux_->GetWaveFileName();
  if (pathField_->getText() != path) pathField_->setText(path);
}

// The clicked button has already changed its own value. A lit button other than the current state
// is the request; clicking the current one only turns it off, so nothing is requested and
// showState lights it again.
void BrindlefluxEditor::groupClicked(Group& group, CDrawContext* context, CControl* control) {
  int requested = -1;
  for (std::size_t k = 0; k < group.buttons.size(); ++k) {
    if (static_cast<int>(k) != group.state && group.buttons[k]->getValue() >= 0.5f) requested = static_cast<int>(k);
  }
  const bool source = &group == &modSource_ || &group == &carSource_;
  // Only states 0 and 1 are exclusive between the two sources, as in the update methods. With the
  // carrier at 1, a click on modulator 1 is dropped and the old button is lit again.
  if (requested >= 0 && source && requested < 2) {
    const Group& other = &group == &modSource_ ? carSource_ : modSource_;
    if (other.state == requested) requested = -1;  // the other source has it: refused
  }
  const bool changed = requested >= 0;
  showState(group, changed ? requested : group.state);
  if (&group == &oldMode_) {
    // Old mode is sent only on a real change. The other groups send their value on every click,
    // even when the state stays the same.
    if (changed) effect->setParameterAutomated(group.parameter, groupValue(group, group.state));
    return;
  }
  effect->setParameterAutomated(group.parameter, groupValue(group, group.state));
  if (&group != &oscType_) control->update(context);
}

void BrindlefluxEditor::valueChanged(CDrawContext* context, CControl* control) {
  const long tag = control->getTag();
  const float value = control->getValue();
  // Group tags are handled first, because they are parameter indexes too and have no case in the
  // switch below.
  if (Group* group = groupOf(static_cast<int>(tag)); group != nullptr) {
    groupClicked(*group, context, control);
    return;
  }
  switch (tag) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 8:
    case 23:
    case 26:
      effect->setParameterAutomated(static_cast<VstInt32>(tag), value);
      control->update(context);
      return;
    case 16: {
      const bool sync = lamps_[20] != nullptr && lamps_[20]->getValue() >= 0.5f;
      const float frequency = sync ? value : FreeFrequencyOfKnob(value);
      // Held at its top the knob sends 1.0, the echo puts it at 0.99 and the drag loop finds it
      // moved at every pass: only a value the effect does not have yet is sent.
      if (frequency != effect->getParameter(16)) effect->setParameterAutomated(16, frequency);
      control->update(context);
      return;
    }
    case 14:
      // Kick buttons report 1 when pressed and 0 when released; the action runs on release, so one
      // click acts once.
      if (value < 0.5f) effect->setParameterAutomated(14, 1.0f);
      return;
    case kLoadTag:
      if (value < 0.5f) loadWaveFile();
      return;
    case kPathTag: takeWaveFileName(pathField_->getText().c_str()); return;
    case kLogoTag:
      if (value < 0.5f) plugincommon::OpenHelpPage("brindleflux.html");
      return;
    default: break;
  }
  // The order matters: IsLamp has to confirm the tag before it is used as an index into lamps_.
  if (!IsLamp(tag) || value >= 0.5f || lamps_[tag] == nullptr) return;  // presses do nothing
  // Read before the parameter is sent, since the effect's echo may already switch the lamp. The
  // new value is the opposite of this one.
  const float lamp = lamps_[tag]->getValue();
  effect->setParameterAutomated(static_cast<VstInt32>(tag), 1.0f - lamp);
  if (tag != 20) return;
  // Tempo sync: the knob becomes the note value; off again, the free frequency comes back.
  if (1.0f - lamp >= 0.5f) {
    // Example: at frequency 0.5 the knob stands at 0.9. Switching sync on stores 0.5 and sends 0.9
    // as the note value; switching it off sends 0.5 again.
    freeOscFrequency_ = effect->getParameter(16);
    // Set before parameter 16 is sent, so that an echo reaching showFrequency already finds the
    // new mode.
    lamps_[20]->setValue(1.0f);
    effect->setParameterAutomated(16, plain_[16] != nullptr ? plain_[16]->getValue() : 0.0f);
  } else {
    lamps_[20]->setValue(0.0f);
    effect->setParameterAutomated(16, freeOscFrequency_);
  }
  showFrequency();
}

void BrindlefluxEditor::loadWaveFile() {
  VstFileType waveType{};
  std::strcpy(waveType.name, "Wave file");
  std::strcpy(waveType.macType, ".wav");
  std::strcpy(waveType.dosType, "wav");
  std::strcpy(waveType.unixType, "wav");
  std::strcpy(waveType.mimeType1, "wavaudio/wav");
  // The empty braces set all other fields to zero. The file type, initial path and result buffer
  // are local and only pointed to, so they must outlive the call to run.
  VstFileSelect select{};
  select.command = kVstFileLoad;
  select.type = kVstFileType;
  select.nbFileTypes = 1;
  select.fileTypes = &waveType;
  std::strcpy(select.title, "Brindleflux - Load Wave File");
  char initialPath[] = " ";
  select.initialPath = initialPath;
  auto chosen = std::make_unique<char[]>(1024);
  select.returnPath = chosen.get();
  select.sizeReturnPath = 1024;
  // A result of 0 means no file was chosen, and the current wave file stays.
  if (fileSelector_.run(&select) != 0) takeWaveFileName(chosen.get());
}

// A path the program cannot hold is refused and the old one stays, in the effect and on show.
void BrindlefluxEditor::takeWaveFileName(const char* path) {
  // Used by both the file dialog and the text field. The name has to be stored before the reload
  // request is sent, because the request carries no path of its own.
  if (!brindleflux_->SetWaveFileName(path)) {
    if (pathField_ != nullptr) pathField_->setText(brindleflux_->GetWaveFileName());
    // showMessage may be empty, in which case the refusal only shows in the field.
    if (showMessage) {
      showMessage("The wave file's path is too long: at most " + std::to_string(BrindlefluxProgram::kPathSize - 1) +
                  " characters fit. The previous wave file stays.");
    }
    return;
  }
  if (pathField_ != nullptr) pathField_->setText(path);
  effect->setParameterAutomated(kWaveReloadRequest, 0.0f);
  // Read back after the reload so that the field shows the name the effect holds now, even if it
  // differs from the one given.
  if (pathField_ != nullptr) pathField_->setText(brindleflux_->GetWaveFileName());
}

}  // namespace brindleflux

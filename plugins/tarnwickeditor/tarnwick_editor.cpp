/*
 * Connects the effect's ten parameters to controls drawn on the editor's own window. Mouse and key
 * calls go to the controls, and a value they mark as changed is sent to the effect with
 * setParameterAutomated; values stored by the effect come back through SetParameter. Drawing,
 * event pumping, hover cursor and corner picture are driven by the host's draw and idle calls,
 * which do nothing until open has succeeded. Window events wait in a queue that the effect empties
 * through NextWindowEvent after each dispatch.
 */
#include "plugins/tarnwickeditor/tarnwick_editor.h"

#include <chrono>
#include <cstdlib>

#include "plugins/tarnwickeditor/tarnwick_effect.h"

namespace tarnwick {
namespace {

constexpr long kBackground = 128;
constexpr long kCornerFirst = 200;

struct ControlPlace {
  int type;
  long x, y;
};
// The position in this table is the parameter number, so entry 7 is the mode switch; reordering
// rows would connect controls to other parameters.
constexpr ControlPlace kPlaces[TarnwickPluginEditor::kControls] = {
    {1, 28, 180},  {1, 78, 180},  {1, 165, 180}, {1, 264, 180}, {1, 343, 180},
    {1, 394, 180}, {1, 448, 180}, {3, 111, 206}, {7, 193, 206}, {7, 193, 257},
};

}  // namespace

// Multiplying before dividing keeps the fraction: 62 ms gives 992 / 1000 = 0 ticks, 63 ms gives 1
// and 1000 ms gives 16.
std::uint32_t TicksOfMilliseconds(std::uint64_t milliseconds) {
  return static_cast<std::uint32_t>(static_cast<std::uint32_t>(milliseconds) * 16u) / 1000u;
}

std::uint32_t TickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return TicksOfMilliseconds(
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

int Random() { return std::rand() % 32768; }

std::uint32_t CornerWaitTicks() { return 3600u + static_cast<std::uint32_t>(Random() / 9); }

// The window's size is read from pictures_, which must therefore stay declared before window_ in
// the class.
TarnwickPluginEditor::TarnwickPluginEditor(TarnwickEffect* effect)
    : AEffEditor(effect), window_(pictures_, pictures_.width(kBackground), pictures_.height(kBackground)) {
  // ERect's order is top, left, bottom, right, so the height comes before the width.
  rect_ = {0, 0, static_cast<VstInt16>(pictures_.height(kBackground)),
           static_cast<VstInt16>(pictures_.width(kBackground))};
  for (int i = 0; i < kControls; ++i) {
    controls_[i] = ZorvControl::Create(window_, kPlaces[i].type, kPlaces[i].x, kPlaces[i].y, effect, i);
    // A control that could not be created stays null, which is why the loops over the controls
    // test for it.
    if (controls_[i] == nullptr) continue;
    controls_[i]->SetValue(i, effect->getParameter(i));  // the effect's values, not changes
    // Taking the mark here stops the first mouse or key call from reporting the initial values to
    // the host as automation.
    controls_[i]->TakeChanged(i);
  }
  stampA_ = TickCount() + static_cast<std::uint32_t>(Random() / 9);
  stampB_ = TickCount() + static_cast<std::uint32_t>(Random() / 9);
}

TarnwickPluginEditor::~TarnwickPluginEditor() { close(); }

bool TarnwickPluginEditor::getRect(ERect** rect) {
  if (rect == nullptr) return false;
  *rect = &rect_;
  return true;
}

VstIntPtr TarnwickPluginEditor::open(void* parent) {
  // Opening twice without a close first shuts the old window, so one instance has at most one
  // window open.
  close();
  if (!window_.open(parent)) return 0;
  systemWindow = parent;
  firstTopPending_ = true;
  open_ = true;
  return 1;
}

void TarnwickPluginEditor::close() {
  if (!open_) return;
  // The controls are deactivated while their window still exists.
  for (auto& control : controls_) {
    if (control != nullptr) control->SetActive(false);
  }
  window_.close();
  open_ = false;
  systemWindow = nullptr;
}

void TarnwickPluginEditor::update() {
  for (auto& control : controls_)
    if (control != nullptr) control->Draw();
}

void TarnwickPluginEditor::draw(ERect*) {
  if (systemWindow == nullptr) return;
  window_.drawPicture(kBackground, 0, 0);
  update();
  window_.flush();
}

VstInt32 TarnwickPluginEditor::mouse(VstInt32 x, VstIntPtr y) {
  for (long i = 0; i < kControls; ++i) {
    ZorvControl* c = control(i);
    if (c == nullptr) continue;
    c->DoMouse(i, x, static_cast<long>(y));
    if (c->TakeChanged(i)) effect->setParameterAutomated(static_cast<VstInt32>(i), c->GetValue(i));
  }
  window_.flush();
  return 0;
}

VstInt32 TarnwickPluginEditor::key(VstIntPtr keyCode) {
  for (long i = 0; i < kControls; ++i) {
    ZorvControl* c = control(i);
    if (c == nullptr) continue;
    c->DoKey(static_cast<long>(keyCode));
    if (c->TakeChanged(i)) effect->setParameterAutomated(static_cast<VstInt32>(i), c->GetValue(i));
  }
  window_.flush();
  return 0;
}

// The two blink states act as bits: 200 with neither set, 201 for the first, 202 for the second,
// 203 for both.
long TarnwickPluginEditor::cornerPicture() const {
  return kCornerFirst + (blinkA_ != 0 ? 1 : 0) + (blinkB_ != 0 ? 2 : 0);
}

void TarnwickPluginEditor::idleCorner() {
  const std::uint16_t a = blinkA_;
  const std::uint16_t b = blinkB_;
  const std::uint32_t now = TickCount();
  // A new wait is drawn on each idle: a change is impossible up to 3600 ticks, passes about half
  // the draws at 5420 and is certain above 7240. The signed comparison matters because a stamp may
  // start up to 3640 ticks ahead; unsigned, that difference would look huge and flip the picture
  // at once.
  if (static_cast<std::int32_t>(now - stampA_) > static_cast<std::int32_t>(CornerWaitTicks())) {
    blinkA_ = static_cast<std::uint16_t>(~blinkA_);
    stampA_ = now;
  }
  if (static_cast<std::int32_t>(now - stampB_) > static_cast<std::int32_t>(CornerWaitTicks())) {
    blinkB_ = static_cast<std::uint16_t>(~blinkB_);
    stampB_ = now;
  }
  if ((a != blinkA_ || b != blinkB_) && open_) window_.drawPicture(cornerPicture(), 0, 0);
}

void TarnwickPluginEditor::idle() {
  if (systemWindow == nullptr) return;
  idleCorner();
  // The window's events since the last idle: queued, dispatched once this idle returns.
  ZorvXWindow::PumpAll();
  bool hoveringNow = false;
  for (auto& control : controls_) {
    if (control == nullptr) continue;
    control->Idle();
    if (control->IsOverReadout(window_.mouse.x, window_.mouse.y) && active_) {
      hoveringNow = true;
      break;  // the controls after it wait
    }
  }
  // The cursor is touched only when the hover state changes, not on each idle.
  if (hoveringNow != hovering_) {
    hovering_ = hoveringNow;
    window_.setHoverCursor(hoveringNow);
  }
  window_.flush();
}

void TarnwickPluginEditor::top() {
  // Readouts are laid out once per opening, at the first activation.
  if (firstTopPending_) {
    firstTopPending_ = false;
    for (auto& control : controls_)
      if (control != nullptr) control->LayoutReadout();
  }
  active_ = true;
  for (auto& control : controls_)
    if (control != nullptr) control->SetActive(true);
  window_.flush();
}

void TarnwickPluginEditor::sleep() {
  // Clearing active_ also makes the next idle see no hovering, which restores the normal cursor.
  active_ = false;
  for (auto& control : controls_)
    if (control != nullptr) control->SetActive(false);
  window_.flush();
}

void TarnwickPluginEditor::SetParameter(long index, float value) {
  ZorvControl* c = control(index);
  if (c != nullptr) c->SetValue(index, value);
}

bool TarnwickPluginEditor::NextWindowEvent(TarnwickEditorEvent& event) {
  ZorvEvent queued;
  // A closed editor reports no event, which ends the effect's dispatch loop even if some were
  // still queued.
  if (!open_ || !window_.takeEvent(queued)) return false;
  event = TarnwickEditorEvent{queued.opcode, queued.index, queued.value, queued.area};
  return true;
}

}  // namespace tarnwick

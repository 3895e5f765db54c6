/*
 * Turns mouse and key input on the editor's sliders, switch and knobs into values from 0 to 1, and
 * draws their pictures and readouts. A drag computes a value and sends it to the effect without
 * storing it; it comes back through SetValue, which stores and marks, and Idle redraws marked
 * controls. Arrow keys and the switch store the value themselves. The controls share the surface's
 * mouse state, so a click taken by one is gone for the others. LayoutReadout has to run after
 * creation, because an empty readout is neither redrawn on highlighting nor open to drags.
 */
#include "plugins/tarnwickeditor/zorv_control.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "plugins/tarnwickeditor/tarnwick_effect.h"

namespace tarnwick {
namespace {

// How a parameter's number is shown. The maximum is the number at value 1, so it also sets the
// size of one step; a width of 0 means no readout. Offsets count from the track's left and bottom
// edges.
struct ReadoutFormat {
  long maximum;
  long widthChars;
  const char* unit;
  long xOffset;
  long yOffset;
};

ReadoutFormat FormatOf(long index) {
  // Parameter 5 counts to 1200, so one step there is 1/1200 of the range against 1/99 elsewhere.
  if (index == 5) return {1200, 8, " ms", -12, 15};
  // The offsets put the knobs' readouts beside the picture instead of below it: a knob from 193 to
  // 212 has its text at 193 + 27 - 1 = 219.
  if (index == 8 || index == 9) return {99, 2, "", 27, -6};
  return {99, 2, "", 1, 15};
}

constexpr float kDefaults[kParameterCount] = {0.51f, 0.91f, 0.91f, 0.0f, 0.21f, 0.456f, 0.0f, 0.0f, 0.35f, 0.39f};

// Pointer coordinates arrive as unsigned 16-bit numbers; positions left of or above the
// window (while the pointer is captured) read back as negative ones.
long Signed16(long value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// The readout stepping: tries steps from first on in tenths, below 2, until the readout
// number changes; n of 2 or more makes a single try.
float Steps(float value, long maximum, float first, int direction) {
  // Keeps its fraction. From 0.5 with maximum 99, s is 49.5, which no truncated number equals, so
  // the first try ends the loop. From a whole 50, a first step of 0.9 up gives 50.9, still 50, and
  // the next try reaches 51. At 0 going down, the tries run out and 0 is returned.
  const float s = value * static_cast<float>(maximum);
  const auto max = static_cast<float>(maximum);
  float c = value;
  float step = first;
  do {
    c = direction > 0 ? (s + step) / max : std::max(s - step, 0.0f) / max;
    if (std::trunc(c * max) != s) break;
    step += 0.1f;
  } while (step < 2.0f);
  return direction > 0 ? std::min(c, 1.0f) : std::max(c, 0.0f);
}

}  // namespace

// The caller owns the result. Type 7 has 30 frames from picture 300 for parameters 8 and 9; for
// other indexes it gets no frames and so draws just its readout.
std::unique_ptr<ZorvControl> ZorvControl::Create(ZorvSurface& surface, int type, long x, long y, TarnwickEffect* effect,
                                                 long index) {
  const bool knob = index == 8 || index == 9;
  switch (type) {
    case 1: return std::make_unique<ZorvSlider>(surface, 129, 130, x, y, effect, index);
    case 3: return std::make_unique<ZorvSwitch>(surface, 140, 141, x, y, effect, index);
    case 7: return std::make_unique<ZorvFilmstripControl>(surface, knob ? 300 : 0, knob ? 30 : 0, x, y, effect, index);
    default: return nullptr;
  }
}

ZorvControl::ZorvControl(ZorvSurface& surface, long trackId, long thumbId, long x, long y, TarnwickEffect* effect,
                         long index)
    : surface_(surface),
      effect_(effect),
      index_(index),
      x_(x),
      y_(y),
      trackId_(trackId),
      thumbId_(thumbId),
      defaultValue_(index >= 0 && index < kParameterCount ? kDefaults[index] : 0.0f) {
  // The track takes its size from its picture, so the pictures must be available by now.
  ZorvPictures& pictures = surface.pictures();
  track_ = {x, y, x + pictures.width(trackId), y + pictures.height(trackId)};
  // Holds the thumb's size as a rectangle ending at 0,0. PlaceThumb later moves it by reading
  // width and height back from the corners.
  thumb_ = {-pictures.width(thumbId), -pictures.height(thumbId), 0, 0};
}

long ZorvControl::ReadoutMaximum(long index) { return FormatOf(index).maximum; }

// The redraw mark is set last, with release order, so that the Idle that sees it also sees the new
// value. An equal value returns early and costs no redraw.
void ZorvControl::SetValue(long index, float value) {
  if (index != index_ || value == value_.load(std::memory_order_relaxed)) return;
  value_.store(value, std::memory_order_relaxed);
  changed_.store(true, std::memory_order_relaxed);
  needsRedraw_.store(true, std::memory_order_release);
}

// Gives the value as the effect maps it, which readouts, frames and the switch show. Thumb
// position and stepping use the raw value_ instead. Another control's index gives 0.
float ZorvControl::GetValue(long index) const {
  if (index != index_) return 0.0f;
  const float value = value_.load(std::memory_order_relaxed);
  return effect_ != nullptr ? effect_->MapControlValue(index, value) : value;
}

// Reading clears the mark, so each change is reported once.
bool ZorvControl::TakeChanged(long) { return changed_.exchange(false, std::memory_order_relaxed); }

bool ZorvControl::IsOverReadout(long x, long y) const { return surface_.Button() == 0 && readout_.contains(x, y); }

// A change in either direction drops the highlight; Idle gives it back to an active control if the
// pointer is there. Without it, DoKey ignores the keys.
void ZorvControl::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  Highlight(false);
}

void ZorvControl::Highlight(bool on) {
  if (on == highlighted_) return;
  highlighted_ = on;
  RedrawReadout();
}

void ZorvControl::Automate(float value) {
  if (effect_ != nullptr) effect_->setParameterAutomated(index_, value);
}

void ZorvControl::Idle() {
  // The mark is cleared before drawing: a value that arrives during Draw sets it again and is
  // drawn at the next Idle.
  if (needsRedraw_.exchange(false, std::memory_order_acquire)) Draw();
  if (!active_) return;
  const long x = surface_.mouse.x;
  const long y = surface_.mouse.y;
  // A held button counts as away, so dragging one control across another does not light up the
  // second. A control's own drag keeps it highlighted wherever the pointer goes.
  const bool away = surface_.Button() != 0 || (!HitTest(x, y) && !readout_.contains(x, y));
  Highlight(dragging_ || readoutDragging_ || !away);
}

// Handles two drags that exclude each other: one on the readout, relative to an anchor, and one on
// the thumb, by absolute position. Either begins by taking a pending click and captures the
// pointer, so that moves outside the window still arrive.
void ZorvControl::DoMouse(long index, long x, long y) {
  ZorvMouse& mouse = surface_.mouse;
  if (!dragging_ && (readout_.contains(x, y) || readoutDragging_)) {
    if (readoutDragging_ && surface_.Button() == 0) {
      surface_.showCursor();
      surface_.setCapture(false);
      readoutDragging_ = false;
      return;
    }
    // The anchor follows the pointer until a drag starts. On the press itself the distance is
    // therefore 0, and pressing alone changes nothing.
    if (!readoutDragging_) {
      anchorX_ = x;
      anchorY_ = y;
    }
    if (surface_.Button() == 1) {
      if (surface_.TakeClick() == 1) {
        readoutDragging_ = true;
        surface_.hideCursor();
        surface_.setCapture(true);
      }
      // Both ends are made signed before subtracting: from anchor 2 to a pointer at 65533, which
      // is -3, the distance is -5 and not 65531.
      const long d = Signed16(mouse.y) - Signed16(anchorY_);
      if (d == 0) return;
      changed_.store(true, std::memory_order_relaxed);
      if (index >= 0) {
        Automate(d < 0 ? ValueStepsUp(static_cast<int>(-d)) : ValueStepsDown(static_cast<int>(d)));
      }
      Draw();
      // Each move counts from the anchor, where the pointer is held; where the server does
      // not let the pointer be moved, the next move counts from here instead.
      if (surface_.warpPointer(anchorX_, anchorY_)) {
        // Keeps the stored pointer in step with where the real one was just put.
        mouse.x = anchorX_;
        mouse.y = anchorY_;
      } else {
        anchorY_ = mouse.y;
      }
      return;
    }
    surface_.showCursor();
    surface_.setCapture(false);
  } else if (surface_.Button() == 0) {
    surface_.showCursor();
    surface_.setCapture(false);
  }
  // Reached during a readout drag when the button is neither 0 nor 1. Leaving here keeps a thumb
  // drag from starting on top of it.
  if (readoutDragging_) return;
  if (HitTest(x, y) && !dragging_) {
    dragging_ = surface_.TakeClick() == 1;
    if (dragging_) surface_.setCapture(true);
  }
  if (dragging_ && surface_.Button() == 0) {
    surface_.setCapture(false);
    dragging_ = false;
  }
  if (dragging_ && surface_.Button() == 1) {
    changed_.store(true, std::memory_order_relaxed);
    // The 7 is subtracted before the sign is restored, so 65533 becomes -10 and still reads as
    // above the window. ValueFromPoint of each control expects this shift.
    if (index >= 0) Automate(ValueFromPoint(index, Signed16(mouse.x), Signed16(mouse.y - 7)));
    Draw();
  }
}

long ZorvControl::DoKey(long keyCode) {
  // The highlight decides which control gets the keys. The return value is 0 whether or not a key
  // was used.
  if (!highlighted_) return 0;
  // Just the low 16 bits are compared, so extra bits above them do not matter.
  switch (keyCode & 0xffff) {
    case kZorvUp:
    case kZorvRight:
      StepUp();
      Draw();
      break;
    case kZorvDown:
    case kZorvLeft:
      StepDown();
      Draw();
      break;
    default: break;
  }
  return 0;
}

// Stores through SetValue, not Automate: the effect is not told here, and the changed mark is left
// for TakeChanged.
void ZorvControl::StepUp() { SetValue(index_, Steps(value_.load(), ReadoutMaximum(index_), 1.0f, +1)); }

void ZorvControl::StepDown() { SetValue(index_, Steps(value_.load(), ReadoutMaximum(index_), 1.0f, -1)); }

float ZorvControl::ValueStepsUp(int n) const {
  return Steps(value_.load(), ReadoutMaximum(index_), static_cast<float>(n) - 0.1f, +1);
}

float ZorvControl::ValueStepsDown(int n) const {
  return Steps(value_.load(), ReadoutMaximum(index_), static_cast<float>(n) - 0.1f, -1);
}

float ZorvControl::ValueFromPoint(long, long, long) const { return 0.0f; }

void ZorvControl::Draw() {
  PlaceThumb();
  surface_.drawPicture(trackId_, track_.left, track_.top);
  DrawThumb();
}

void ZorvControl::DrawThumb() {
  PlaceThumb();
  // Knobs pass -1 as their thumb and have no picture for it.
  if (surface_.pictures().get(thumbId_) == nullptr) return;
  if (thumbId_ == 130) {
    surface_.drawThumb(thumb_);
  } else {
    surface_.drawPicture(thumbId_, thumb_.left, thumb_.top);
  }
}

long ZorvControl::ReadoutNumber() const {
  return static_cast<long>(GetValue(index_) * static_cast<float>(ReadoutMaximum(index_)));
}

void ZorvControl::ReadoutText(char* text, std::size_t size) const {
  std::snprintf(text, size, "%ld%s", ReadoutNumber(), FormatOf(index_).unit);
}

void ZorvControl::DrawReadout() {
  const ReadoutFormat format = FormatOf(index_);
  if (format.widthChars == 0) return;
  char text[32];
  ReadoutText(text, sizeof text);
  // Erased first, because a shorter number would leave digits of the old one standing.
  surface_.eraseRect(readout_, highlighted_);
  surface_.drawString(text, track_.left + format.xOffset - 1, track_.bottom + format.yOffset + 2, highlighted_);
}

void ZorvControl::RedrawReadout() {
  // Highlighting can change before the readout has been laid out.
  if (readout_.empty()) return;
  surface_.eraseRect(readout_, highlighted_);
  DrawReadout();
}

// For a slider from 28 to 43 with bottom 294 and 7-pixel characters, two digits take 28 to 43,
// widened by 3 on each side to 25 to 46, and 299 to 311 in height. The text is drawn at 311, the
// lower edge.
void ZorvControl::LayoutReadoutAt(long leftOffset) {
  const ReadoutFormat format = FormatOf(index_);
  ZRect r;
  r.left = track_.left + format.xOffset - 1 + leftOffset;
  r.top = track_.bottom + format.yOffset - 10;
  r.right = r.left + format.widthChars * surface_.charWidth() + 1;
  r.bottom = r.top + 12;
  r.left -= 3;
  r.right += 3;
  readout_ = r;
}

ZorvSlider::ZorvSlider(ZorvSurface& surface, long trackId, long thumbId, long x, long y, TarnwickEffect* effect,
                       long index)
    : ZorvControl(surface, trackId, thumbId, x, y, effect, index),
      travel_((track_.bottom - track_.top) - (thumb_.bottom - thumb_.top) - 4) {}

// Value 1 is at the top and 0 at the bottom, with 2 pixels kept free above. With a travel of 99
// and the track at 180, 0.5 gives 49.5 + 182, truncated to 231.
void ZorvSlider::PlaceThumb() {
  const long width = thumb_.right - thumb_.left;
  const long height = thumb_.bottom - thumb_.top;
  thumb_.left = track_.left;
  thumb_.right = thumb_.left + width;
  thumb_.top =
      static_cast<long>((1.0f - value_.load()) * static_cast<float>(travel_) + static_cast<float>(track_.top + 2));
  thumb_.bottom = thumb_.top + height;
}

// The inverse of PlaceThumb: y 231 gives c = 49 and 1 - 49/99. Points beyond either end give 1 or
// 0, and the check on travel_ avoids dividing by zero.
float ZorvSlider::ValueFromPoint(long index, long, long y) const {
  if (index != index_ || travel_ <= 0) return 0.0f;
  const long c = std::max(y - track_.top - 2, 0L);
  return std::clamp(1.0f - static_cast<float>(c) / static_cast<float>(travel_), 0.0f, 1.0f);
}

void ZorvSlider::Draw() {
  ZorvControl::Draw();
  DrawReadout();
}

ZorvSwitch::ZorvSwitch(ZorvSurface& surface, long offId, long onId, long x, long y, TarnwickEffect* effect, long index)
    : ZorvControl(surface, offId, onId, x, y, effect, index) {
  track_ = {x, y, x + surface.pictures().width(offId), y + surface.pictures().height(offId)};
}

void ZorvSwitch::DoMouse(long index, long x, long y) {
  // The position is tested first, so a click outside stays pending for another control.
  if (!track_.contains(x, y) || surface_.TakeClick() != 1) return;
  // Stored before it is sent, so when the effect hands the same value back, SetValue finds no
  // difference and sets no redraw mark.
  value_.store(GetValue(index_) == 0.0f ? 1.0f : 0.0f);
  changed_.store(true, std::memory_order_relaxed);
  if (index == index_) Automate(GetValue(index_));
  Draw();
}

void ZorvSwitch::Draw() {
  surface_.drawPicture(GetValue(index_) != 0.0f ? thumbId_ : trackId_, track_.left, track_.top);
}

ZorvFilmstripControl::ZorvFilmstripControl(ZorvSurface& surface, long firstFrame, long frameCount, long x, long y,
                                           TarnwickEffect* effect, long index)
    : ZorvControl(surface, firstFrame, /*a thumb without a picture*/ -1, x, y, effect, index),
      firstFrame_(firstFrame),
      count_(std::min(frameCount, 99L)) {}

// With 30 frames, 0.5 gives 14.5 and so frame 14. The last frame, 29, needs the full value 1.
long ZorvFilmstripControl::FrameIndex() const {
  return static_cast<long>(GetValue(index_) * static_cast<float>(count_ - 1));
}

void ZorvFilmstripControl::Draw() {
  const long i = FrameIndex();
  // Without frames nothing passes this test: the index is 0 or below, and the count is 0.
  if (i >= 0 && i < count_) surface_.drawPicture(firstFrame_ + i, track_.left, track_.top);
  DrawReadout();
}

// Angles run clockwise from straight down: left is 90 degrees, up 180, right 270. The 30 degrees
// on either side of down are cut off, so up gives (180 - 30) / 300 = 0.5.
float ZorvFilmstripControl::ValueFromPoint(long, long x, long y) const {
  const long cx = (track_.left + track_.right) / 2;
  const long cy = (track_.top + track_.bottom) / 2;
  // Takes back 6 of the 7 pixels that DoMouse subtracted for the slider's sake.
  const long py = y + 6;
  // The centre has no direction and would read as straight up, 0.5; one pixel to the left makes it
  // 0.2.
  if (x == cx && py == cy) --x;
  double angle = std::atan2(static_cast<double>(x - cx), static_cast<double>(cy - py)) * 57.29577951 + 180.0;
  angle = std::clamp(angle, 30.0, 330.0);
  return static_cast<float>((angle - 30.0) / 300.0);
}

}  // namespace tarnwick

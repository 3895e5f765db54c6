// TarnwickEditor's editor: a 500 x 330 panel with seven sliders, the mode switch and two
// knobs on its own window (zorv_x_window.h), and a picture in the top-left corner that
// changes at long random intervals. Every operation comes through the effect's dispatcher,
// the window's events too: they are queued while an opcode runs and dispatched after it.
//
// All window, mouse, cursor and activity state belongs to the instance, so two editors can
// be open in one process. Threads: SetParameter from any thread (stores and marks); the rest
// on the host's GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vst/aeff_editor.h"
#include "plugins/tarnwickeditor/tarnwick_effect.h"
#include "plugins/tarnwickeditor/zorv_control.h"
#include "plugins/tarnwickeditor/zorv_x_window.h"

namespace tarnwick {

// 16 ticks per second, wrapping at 2^32 as the product of milliseconds and 16 does.
std::uint32_t TickCount();
std::uint32_t TicksOfMilliseconds(std::uint64_t milliseconds);
// 0..32767, the range the editor's timings were made for, whatever the C library's own range.
int Random();
// How long the corner picture keeps a state before it may change: 3600 + Random() / 9 ticks,
// 225 to about 452 s.
std::uint32_t CornerWaitTicks();

class TarnwickPluginEditor : public AEffEditor, public TarnwickEditorLink {
 public:
  static constexpr int kControls = 10;

  explicit TarnwickPluginEditor(TarnwickEffect* effect);
  ~TarnwickPluginEditor() override;

  void update() override;
  bool getRect(ERect** rect) override;
  VstIntPtr open(void* parent) override;
  void close() override;
  void draw(ERect* area) override;
  VstInt32 mouse(VstInt32 x, VstIntPtr y) override;
  VstInt32 key(VstIntPtr keyCode) override;
  void idle() override;
  void top() override;
  void sleep() override;

  // Any thread: the effect stored a value.
  void SetParameter(long index, float value) override;
  // A window event that waited for the running opcode to end; false when none waits.
  bool NextWindowEvent(TarnwickEditorEvent& event) override;

  ZorvControl* control(long index) const { return index >= 0 && index < kControls ? controls_[index].get() : nullptr; }
  ZorvXWindow& window() { return window_; }
  bool isOpen() const { return open_; }
  bool active() const { return active_; }
  // The corner picture now (200..203).
  long cornerPicture() const;

 private:
  void idleCorner();

  ZorvPictures pictures_;
  ZorvXWindow window_;
  ERect rect_{};
  std::unique_ptr<ZorvControl> controls_[kControls];
  bool firstTopPending_ = false;
  bool open_ = false;
  bool active_ = true;
  bool hovering_ = false;
  std::uint16_t blinkA_ = 0;
  std::uint16_t blinkB_ = 0;
  std::uint32_t stampA_;
  std::uint32_t stampB_;
};

}  // namespace tarnwick

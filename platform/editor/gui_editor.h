// Base of every editor built on the toolkit. The editor object lives as long as its effect;
// its frame (the window and the controls) exists only between open and close.
//
// Threads: getRect, open, close, idle and everything that touches the frame run on the host's
// GUI thread. setParameter and postUpdate may come from any thread, the audio thread included:
// they only set atomic flags in the editor object, which outlives every frame, so a close on
// the GUI thread can never race a control update. idle turns the flags into control values.
//
// A subclass sets `rect` in its constructor, builds the frame in open (calling this open
// first), deletes it in close (calling this close last), and brings the controls of one
// parameter up to date in updateParameter.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/editor/frame.h"
#include "platform/vst/aeff_editor.h"
#include "platform/vst/audio_effect.h"

enum CKnobMode { kCircularMode = 0, kRelativCircularMode, kLinearMode };

class AEffGUIEditor : public AEffEditor {
 public:
  // Parameters that setParameter can mark; higher indices only ask for an update.
  static constexpr VstInt32 kMaxMarkedParameters = 256;

  explicit AEffGUIEditor(AudioEffect* effect);
  ~AEffGUIEditor() override;

  bool getRect(ERect** rect) override;
  // Closes a frame still open (a host may open twice), keeps the parent. The subclass's open
  // calls this first, then builds the frame and answers 1 when it is open.
  VstIntPtr open(void* parent) override;
  // Drops the frame pointer and the marks; the subclass deletes the frame first.
  void close() override;
  // Brings marked parameters to their controls, serves postUpdate, then lets the frame take
  // its input and redraw what changed.
  void idle() override;
  // Any thread; real-time safe.
  void postUpdate() override;

  // Any thread, real-time safe: the effect calls it after each change of a parameter. The
  // controls follow at the next idle.
  virtual void setParameter(VstInt32 index, float value);

  // How knobs follow the mouse; one setting for all editors of this plug-in.
  static void setKnobMode(int mode);
  static int getKnobMode();
  // Runs idle from inside a control's drag loop.
  void doIdleStuff();

  void beginEdit(long index);
  void endEdit(long index);
  CFrame* getFrame() const { return frame; }

 protected:
  // GUI thread, while the frame is open: the effect's value of parameter index changed; move
  // the controls that show it (read the value from the effect).
  virtual void updateParameter(VstInt32 index);
  // Runs after the marks are served and before the frame redraws (meters and other
  // displays fed by the effect).
  virtual void idleDisplays() {}

  ERect rect{};
  CFrame* frame = nullptr;

 private:
  static constexpr int kWords = kMaxMarkedParameters / 64;
  std::atomic<std::uint64_t> marked_[kWords] = {};
  std::atomic<bool> updatePending_{false};
  static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};

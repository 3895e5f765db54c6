#pragma once
// Bravulon's editor: a 255 x 216 panel with the Freq, Res and Note amount knobs, the filter
// type switch, the Note and Hang buttons, digit read-outs of the held note, its velocity and
// the base frequency, a gauge of the tracked frequency and two output meters.
//
// Threads: setParameter and PostDisplayValues come from the effect, on whatever thread the
// host sets parameters or processes on; both only store (atomics) and the controls follow at
// the next idle. Everything else on the host's GUI thread.

#include <atomic>
#include <cstdint>

#include "platform/editor/editor_toolkit.h"

namespace bravulon {

class BravulonEditor : public AEffGUIEditor, public CControlListener {
 public:
  explicit BravulonEditor(AudioEffect* effect);
  ~BravulonEditor() override;

  VstIntPtr open(void* parent) override;
  void close() override;
  void valueChanged(CDrawContext* context, CControl* control) override;

  // Real-time safe: the last output samples of a block, the held note, its velocity and the
  // base frequency in Hz; shown at the next idle.
  virtual void PostDisplayValues(float left, float right, std::int32_t note, std::int32_t velocity,
                                 std::int32_t frequency);

  // The frequency display's value right after a move of the Freq knob: the straight line
  // between the ends of the frequency range, until the next idle shows the posted one.
  static float ImmediateFrequency(float freqValue) { return 200.0f + 3500.0f * freqValue; }

 protected:
  void updateParameter(VstInt32 index) override;
  void idleDisplays() override;

 private:
  CAnimKnob* freqKnob_ = nullptr;
  CAnimKnob* resKnob_ = nullptr;
  CAnimKnob* noteAmountKnob_ = nullptr;
  CAnimKnob* indicatorKnob_ = nullptr;
  CVerticalSwitch* typeSwitch_ = nullptr;
  CMovieButton* noteButton_ = nullptr;
  CMovieButton* hangButton_ = nullptr;
  CSpecialDigit* noteDisplay_ = nullptr;
  CSpecialDigit* velocityDisplay_ = nullptr;
  CSpecialDigit* frequencyDisplay_ = nullptr;
  CVuMeter* leftMeter_ = nullptr;
  CVuMeter* rightMeter_ = nullptr;
  CBitmap* background_;
  bool open_ = false;

  std::atomic<float> postedLeft_{0.0f};
  std::atomic<float> postedRight_{0.0f};
  std::atomic<std::int32_t> postedNote_{0};
  std::atomic<std::int32_t> postedVelocity_{0};
  std::atomic<std::int32_t> postedFrequency_{0};
  static_assert(std::atomic<float>::is_always_lock_free);
};

}  // namespace bravulon

// TarnwickEditor's controls: one per parameter, holding its value (0..1), a track and a thumb
// picture and a value readout. A thumb drag or a vertical drag on the readout (the pointer
// hidden and held where the drag began) change the value; arrow keys step the readout of the
// highlighted control by one unit. Mouse-made values go to the effect with
// setParameterAutomated and come back through the editor into SetValue.
//
// ZorvSlider (vertical, thumb drawn as a red ellipse), ZorvSwitch (two pictures, a click
// toggles) and ZorvFilmstripControl (a knob of frames turning through 300 degrees).
// Editor thread only, except SetValue, which only stores and marks.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "plugins/tarnwickeditor/zorv_surface.h"

namespace tarnwick {

class TarnwickEffect;

// Arrow keys as the editor hands them to the controls.
enum ZorvKey : long { kZorvLeft = 0x7B1C, kZorvUp = 0x7E1E, kZorvRight = 0x7C1D, kZorvDown = 0x7D1F };

class ZorvControl {
 public:
  // Makes the control of a type code (1 slider, 3 switch, 7 knob); null for any other.
  static std::unique_ptr<ZorvControl> Create(ZorvSurface& surface, int type, long x, long y, TarnwickEffect* effect,
                                             long index);

  ZorvControl(ZorvSurface& surface, long trackId, long thumbId, long x, long y, TarnwickEffect* effect, long index);
  virtual ~ZorvControl() = default;

  virtual void LayoutReadout() {}
  virtual void DoMouse(long index, long x, long y);
  virtual long DoKey(long keyCode);
  virtual void Draw();
  void DrawThumb();
  // Redraws when marked, and highlights while the pointer is over it or it is dragged.
  void Idle();
  // Any thread: stores a value that differs and marks the control.
  void SetValue(long index, float value);
  float GetValue(long index) const;
  void StepUp();
  void StepDown();
  float ValueStepsUp(int n) const;
  float ValueStepsDown(int n) const;
  bool TakeChanged(long index);
  bool HitTest(long x, long y) const { return track_.grown(5).contains(x, y); }
  bool IsOverReadout(long x, long y) const;
  virtual void PlaceThumb() {}
  virtual float ValueFromPoint(long index, long x, long y) const;
  void DrawReadout();
  void RedrawReadout();
  void SetActive(bool active);

  // What the tests and the editor look at.
  long index() const { return index_; }
  const ZRect& track() const { return track_; }
  const ZRect& thumb() const { return thumb_; }
  const ZRect& readout() const { return readout_; }
  bool highlighted() const { return highlighted_; }
  bool dragging() const { return dragging_; }
  bool readoutDragging() const { return readoutDragging_; }
  // The readout number, trunc(value x maximum), and the text it shows.
  long ReadoutNumber() const;
  void ReadoutText(char* text, std::size_t size) const;
  static long ReadoutMaximum(long index);

 protected:
  void Highlight(bool on);
  void Automate(float value);
  // The readout rect for a text left edge offset from the track.
  void LayoutReadoutAt(long leftOffset);

  ZorvSurface& surface_;
  TarnwickEffect* effect_;
  long index_;
  long x_, y_;
  long trackId_, thumbId_;
  std::atomic<float> value_{0.0f};
  std::atomic<bool> needsRedraw_{false};
  std::atomic<bool> changed_{false};
  bool dragging_ = false;
  bool readoutDragging_ = false;
  bool highlighted_ = false;
  bool active_ = true;
  float defaultValue_;
  ZRect track_, thumb_, readout_;
  long anchorX_ = 0, anchorY_ = 0;
};

class ZorvSlider : public ZorvControl {
 public:
  ZorvSlider(ZorvSurface& surface, long trackId, long thumbId, long x, long y, TarnwickEffect* effect, long index);
  void LayoutReadout() override { LayoutReadoutAt(0); }
  void Draw() override;
  void PlaceThumb() override;
  float ValueFromPoint(long index, long x, long y) const override;

 private:
  long travel_;
};

class ZorvSwitch : public ZorvControl {
 public:
  ZorvSwitch(ZorvSurface& surface, long offId, long onId, long x, long y, TarnwickEffect* effect, long index);
  void DoMouse(long index, long x, long y) override;
  long DoKey(long) override { return 0; }
  void Draw() override;
};

class ZorvFilmstripControl : public ZorvControl {
 public:
  ZorvFilmstripControl(ZorvSurface& surface, long firstFrame, long frameCount, long x, long y, TarnwickEffect* effect,
                       long index);
  void LayoutReadout() override { LayoutReadoutAt(-1); }
  void Draw() override;
  float ValueFromPoint(long index, long x, long y) const override;
  long FrameIndex() const;

 private:
  long firstFrame_;
  long count_;
};

}  // namespace tarnwick

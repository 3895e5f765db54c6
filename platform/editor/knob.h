// Knobs: CAnimKnob shows one image of a film strip by its value and follows the mouse in the
// editor's knob mode (AEffGUIEditor::setKnobMode): circular (the pointer's angle around the
// centre sets the value), relative circular (turning adds to the value) or linear (moving up
// raises it, down lowers it; Shift for fine steps).
#pragma once

#include "platform/editor/view.h"

// The value a knob takes while the mouse is dragged, from where the drag began. Pure: the
// headless tests check every mode against pixels.
class KnobGesture {
 public:
  // Pixels of vertical travel from 0 to 1 in linear mode; ten times as many with Shift.
  static constexpr double kLinearRange = 200.0;
  // Circular modes: 0 at 225 degrees (lower left), 1 at -45 degrees (lower right), clockwise.
  static constexpr double kStartAngle = 225.0;
  static constexpr double kSweep = 270.0;

  KnobGesture(int mode, const CRect& knob, const CPoint& start, float startValue);
  // The value for the mouse at where; buttons as getMouseButtons answers them.
  float valueAt(const CPoint& where, long buttons);

  // The angle (degrees, counter-clockwise from the right, -180..180] of where seen from the
  // knob's centre, and the value that angle means in circular mode.
  static double angleOf(const CRect& knob, const CPoint& where);
  static float valueOfAngle(double degrees);

 private:
  int mode_;
  CRect knob_;
  CPoint last_;
  float value_;
  double lastAngle_;
};

class CAnimKnob : public CControl {
 public:
  // subPixmaps images of heightOfOneImage each, stacked in background from offset on.
  CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps, long heightOfOneImage,
            CBitmap* background, const CPoint& offset = CPoint(0, 0));

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;
  // The image the value shows (values beyond [min, max] show the last or first image).
  long imageIndex() const;

 private:
  long subPixmaps_;
  long heightOfOneImage_;
  CPoint offset_;
};

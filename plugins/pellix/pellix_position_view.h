// Pellix's own controls. PellixPositionView is the unit display: the four units' positions
// on a 312 x 186 map with lines joining them, the trace strip under it and the frame around
// the knob panel in the highlighted unit's colour; dragging in it moves units through the
// editor. PellixBitmapButton is the about overlay: one picture in a fixed rectangle while its
// value is not 0. Both draw at fixed places of the background, outside their own rectangles.
// GUI thread only.
#pragma once

#include "platform/editor/editor_toolkit.h"

namespace pellix {

class PellixPositionView : public CControl {
 public:
  static constexpr int kUnits = 4;
  static constexpr int kTraceSamples = 312;
  static constexpr long kWidth = 312;
  static constexpr long kHeight = 186;

  PellixPositionView(const CRect& size, CControlListener* listener, long tag);

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;

  virtual void drawGrid(CDrawContext* context);
  virtual void drawDisplay(CDrawContext* context);
  // x and y in 0..1, unit 0..3, size in pixels.
  virtual void setUnitPosition(float x, float y, int unit, int size);
  virtual void setTraceValue(int value);
  virtual void setTraceIndex(int index);
  virtual void setHighlightUnit(int unit);

  CPoint marker(int unit) const { return CPoint(markerX_[unit], markerY_[unit]); }
  int markerSize(int unit) const { return markerSize_[unit]; }
  int trace(int index) const { return trace_[index]; }
  // True during the listener's last call of a gesture (the button is up).
  bool gestureEnded() const { return gestureEnded_; }
  // The fill of a unit's marker and the colour of the knob panel frame.
  static CColor MarkerColor(int unit, int size);
  static CColor HighlightColor(int unit);

 private:
  void drawLinks(CDrawContext* context, int unit, long shift);

  int markerSize_[kUnits] = {6, 6, 6, 6};
  int markerX_[kUnits] = {32, 32, 32, 32};
  int markerY_[kUnits] = {32, 32, 32, 32};
  int highlightUnit_ = 0;
  int lastUnit_ = kUnits - 1;
  int trace_[kTraceSamples];
  int traceIndex_ = 0;
  bool gestureEnded_ = false;
};

class PellixBitmapButton : public CControl {
 public:
  PellixBitmapButton(const CRect& size, CControlListener* listener, long tag, CBitmap* bitmap, const CRect& displayRect,
                     const CPoint& displayOffset);
  void draw(CDrawContext* context) override;
  void mouse(CDrawContext*, CPoint&, long) override {}

 private:
  CRect displayRect_;
  CPoint displayOffset_;
};

}  // namespace pellix

/*
 * Paints the unit map and the trace strip into offscreen bitmaps, then copies each to its fixed
 * place on the background in one step. Positions, trace values and the highlighted unit are only
 * stored by their setters, which do not mark the view dirty; the next draw reads them and clears
 * the dirty flag. A mouse drag runs as a polling loop that reports to the listener while the view
 * is dirty, then sends one last report with value 0 and the gesture-ended flag up. The overlay
 * button shares none of this state and paints its picture only while its value is not 0.
 */
#include "plugins/pellix/pellix_position_view.h"

#include <cmath>

namespace pellix {
namespace {

// Where the display, the trace strip and the knob panel frame are on the background.
const CRect kDisplayArea(17, 13, 329, 199);
// The strip's first column would cover the phase button's last one: it starts one later.
const CRect kStripArea(143, 282, 206, 314);
const CRect kPanelOutline(342, 8, 427, 192);
// The strip bitmap is larger than the part shown: kStripArea is 63 columns by 32 rows, so trace
// values from 32 up fall below the visible part.
constexpr long kStripWidth = 64;
constexpr long kStripHeight = 48;

constexpr CColor kStripBackground{124, 124, 124, 255};
constexpr CColor kGridMajor{42, 42, 42, 255};
constexpr CColor kGridMinor{22, 22, 22, 255};
constexpr CColor kLinksFirst{24, 26, 12, 255};
constexpr CColor kLinksSecond{34, 46, 17, 255};
constexpr CColor kOutline{4, 4, 4, 255};

void Line(CDrawContext* context, long x0, long y0, long x1, long y1) {
  context->moveTo(CPoint(x0, y0));
  context->lineTo(CPoint(x1, y1));
}

CPoint Shifted(CPoint point, long shift) { return CPoint(point.h + shift, point.v + shift); }

}  // namespace

PellixPositionView::PellixPositionView(const CRect& size, CControlListener* listener, long tag)
    : CControl(size, listener, tag) {
  for (int& sample : trace_) sample = 64;  // below the strip's visible rows
}

CColor PellixPositionView::MarkerColor(int unit, int size) {
  // Larger markers are darker, 8 levels per pixel of size, and the mask wraps below zero: size 31
  // gives 7, but size 32 gives -1 & 0xff, which is 255 again.
  const auto c = static_cast<std::uint8_t>((255 - 8 * size) & 0xff);
  switch (unit) {
    case 0: return CColor{c, 0, 0, 255};
    case 1: return CColor{c, c, 0, 255};
    case 2: return CColor{0, c, 0, 255};
    default: return CColor{0, 0, c, 255};
  }
}

// A unit outside 0..2 gets blue. That matters because setHighlightUnit stores its argument without
// a range check.
CColor PellixPositionView::HighlightColor(int unit) {
  switch (unit) {
    case 0: return CColor{255, 0, 0, 255};
    case 1: return CColor{255, 255, 0, 255};
    case 2: return CColor{0, 255, 0, 255};
    default: return CColor{0, 0, 255, 255};
  }
}

void PellixPositionView::draw(CDrawContext* context) {
  // The strip and the panel frame lie outside the view's own rectangle.
  context->resetClipRect();
  drawDisplay(context);
  // The outline as four one-pixel bars: the same pixels at every redraw, where line ends
  // would blend into what the previous redraw left there.
  context->setFillColor(HighlightColor(highlightUnit_));
  const CRect& o = kPanelOutline;
  // The outline's right and bottom name the last pixel covered, and a filled rectangle stops
  // before its far edge, hence the + 1: this bar covers columns 342 to 427 of row 8.
  context->fillRect(CRect(o.left, o.top, o.right + 1, o.top + 1));
  context->fillRect(CRect(o.right, o.top, o.right + 1, o.bottom + 1));
  context->fillRect(CRect(o.left, o.bottom, o.right + 1, o.bottom + 1));
  context->fillRect(CRect(o.left, o.top, o.left + 1, o.bottom + 1));
  // These areas are outside the view's rectangle, so the frame is told of them separately. A view
  // without a frame skips this.
  if (frame != nullptr) {
    frame->markDrawn(kStripArea);
    frame->markDrawn(CRect(o.left, o.top, o.right + 1, o.bottom + 1));
  }
  setDirty(false);
}

void PellixPositionView::drawGrid(CDrawContext* context) {
  context->setFrontColor(kGridMajor);
  for (long y : {47, 95, 143}) Line(context, 0, y, kWidth, y);
  for (long x : {79, 159, 239}) Line(context, x, 0, x, kHeight);
  context->setFrontColor(kGridMinor);
  for (long y : {23, 71, 119, 167}) Line(context, 0, y, kWidth, y);
  for (long x : {39, 119, 199, 279}) Line(context, x, 0, x, kHeight);
}

// The lines from unit's marker; the second pass ends 1 pixel right and down of the first.
void PellixPositionView::drawLinks(CDrawContext* context, int unit, long shift) {
  context->moveTo(marker(unit));
  if (unit < 3) {
    context->lineTo(Shifted(marker(unit + 1), shift));
    return;
  }
  // Units 0 to 2 have drawn 0-1, 1-2 and 2-3. Unit 3 adds 3-0, goes on from there to 2, and then
  // draws 1-3, so each pass joins all six pairs.
  context->lineTo(Shifted(marker(0), shift));
  context->lineTo(Shifted(marker(2), shift));
  context->moveTo(Shifted(marker(1), shift));
  context->lineTo(Shifted(marker(3), shift));
}

void PellixPositionView::drawDisplay(CDrawContext* context) {
  COffscreenContext display(kWidth, kHeight, kBlackCColor);
  COffscreenContext strip(kStripWidth, kStripHeight, kStripBackground);
  display.setFrontColor(kOutline);
  display.setLineWidth(1);
  drawGrid(&display);

  for (int unit = 0; unit <= lastUnit_; ++unit) {
    display.setLineWidth(1);
    // Or mode merges colour bits with what is already there. Where both passes meet on black,
    // 24|34, 26|46 and 12|17 give 58, 62, 29, brighter than either pass alone.
    display.setDrawMode(kOrMode);
    display.setFrontColor(kLinksFirst);
    drawLinks(&display, unit, 0);
    display.setFrontColor(kLinksSecond);
    drawLinks(&display, unit, 1);
  }

  // Back to plain copying, so that the markers cover the links and grid instead of mixing with
  // them.
  display.setDrawMode(kCopyMode);
  strip.setDrawMode(kCopyMode);
  strip.setFrontColor(kOutline);
  // Shows the first 64 of the 312 trace samples. Each step draws back to its left neighbour, which
  // column 0 does not have.
  for (long j = 0; j < kStripWidth; ++j) {
    strip.moveTo(CPoint(j, trace_[j]));
    if (j > 0) strip.lineTo(CPoint(j - 1, trace_[j - 1]));
  }

  for (int unit = 0; unit <= lastUnit_; ++unit) {
    // The size serves as the radius, so size 6 gives an ellipse 12 wide. Sizes 0 and below are
    // drawn with radius 1 so that the marker does not vanish; the colour still uses the stored
    // size.
    const long r = markerSize_[unit] < 2 ? 1 : markerSize_[unit];
    const CRect area(markerX_[unit] - r, markerY_[unit] - r, markerX_[unit] + r, markerY_[unit] + r);
    display.setLineWidth(1);
    display.setFrontColor(kOutline);
    display.setFillColor(MarkerColor(unit, markerSize_[unit]));
    // Filled first so that the outline stays visible around the fill.
    display.fillEllipse(area);
    display.drawEllipse(area);
  }

  display.copyFrom(context, kDisplayArea);
  // Starting at column 1 leaves out the strip's first column, to match the 63 columns of the
  // destination.
  strip.copyFrom(context, kStripArea, CPoint(1, 0));
}

void PellixPositionView::setUnitPosition(float x, float y, int unit, int size) {
  if (unit < 0 || unit >= kUnits) return;
  markerSize_[unit] = size;
  int mx = static_cast<int>(x * 312.0f) + 3;
  int my = static_cast<int>(y * 186.0f) + 3;
  // Half the size is taken off, the result held at 0 and the half added back, so the lowest centre
  // is the half itself: at x = 0 with size 10, 3 - 5 becomes 0 and then 5. The upper limits, 326
  // and 196, do not depend on the size.
  const int half = static_cast<int>(std::floor(size * 0.5));
  mx -= half;
  my -= half;
  if (mx < 0) mx = 0;
  if (my < 0) my = 0;
  mx += half;
  my += half;
  markerX_[unit] = mx >= 326 ? 326 : mx;
  markerY_[unit] = my > 196 ? 196 : my;
}

void PellixPositionView::setTraceValue(int value) {
  // The index is checked here because setTraceIndex takes any number. The reset is stored, so
  // later values also go to sample 0 until a new index is set.
  if (traceIndex_ < 0 || traceIndex_ >= kTraceSamples) traceIndex_ = 0;
  trace_[traceIndex_] = value;
}

void PellixPositionView::setTraceIndex(int index) { traceIndex_ = index; }

void PellixPositionView::setHighlightUnit(int unit) { highlightUnit_ = unit; }

void PellixPositionView::mouse(CDrawContext* context, CPoint& where, long buttons) {
  constexpr long kAnyButton = kLButton | kMButton | kRButton;
  if (!getMouseEnabled() || (buttons & (kLButton | kRButton | kAlt)) == 0) return;
  const float remembered = value;
  // Exact matches: one of the two buttons, alone or with Alt, starts a drag. Any further modifier
  // or button leads to the toggle below.
  if (buttons == kLButton || buttons == kRButton || buttons == (kLButton | kAlt) || buttons == (kRButton | kAlt)) {
    beginEdit();
    // The editor's idle marks the display dirty while units move: one report per such pass.
    while ((context->getMouseButtons() & kAnyButton) != 0) {
      // Put back before each report, since the listener may have changed the value during the
      // previous one.
      value = remembered;
      if (isDirty() && listener != nullptr) listener->valueChanged(context, this);
      context->getMouseLocation(where);
      // Without this call the editor would get no idle time inside the loop, and nothing would
      // mark the view dirty for the next report.
      idleWhileDragging();
    }
    endEdit();
  } else {
    value = value > 0.5f ? 0.0f : 1.0f;
    if (listener != nullptr) listener->valueChanged(context, this);
  }
  value = 0.0f;
  // Raised just for this call, so the listener can tell the end of a gesture from a report made
  // during it.
  gestureEnded_ = true;
  if (listener != nullptr) listener->valueChanged(context, this);
  gestureEnded_ = false;
}

PellixBitmapButton::PellixBitmapButton(const CRect& size, CControlListener* listener, long tag, CBitmap* bitmap,
                                       const CRect& displayRect, const CPoint& displayOffset)
    : CControl(size, listener, tag, bitmap), displayRect_(displayRect), displayOffset_(displayOffset) {}

// At value 0 nothing is painted, so taking the picture away depends on the display underneath
// being redrawn.
void PellixBitmapButton::draw(CDrawContext* context) {
  if (value != 0.0f && background != nullptr) {
    // Its own rectangle is empty: the picture goes over the display.
    context->resetClipRect();
    context->drawBitmap(*background, displayRect_, displayOffset_, 1.0f);
    if (frame != nullptr) frame->markDrawn(displayRect_);
  }
  setDirty(false);
}

}  // namespace pellix

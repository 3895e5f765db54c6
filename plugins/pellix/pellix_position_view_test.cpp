// Pellix's own controls on a recording context: marker arithmetic, the trace, the panel frame
// colour, the mouse gestures of the unit display and the about overlay.
#include <gtest/gtest.h>

#include <vector>

#include "platform/editor/testing/recording_draw_context.h"
#include "plugins/pellix/pellix_position_view.h"

namespace pellix {
namespace {

using editortest::RecordingDrawContext;

// Remembers the colour of each filled rectangle as well.
class FillRecorder : public RecordingDrawContext {
 public:
  void fillRect(const CRect& rect) override {
    // Taken at the moment of the call, as the fill colour is context state that a later
    // setFillColor replaces.
    colors.push_back(getFillColor());
    RecordingDrawContext::fillRect(rect);
  }
  std::vector<CColor> colors;
};

// A copy of the control's state during one report. The view resets both its value and its flag
// when the gesture ends, so reading them afterwards would miss what the listener saw.
struct Call {
  float value;
  bool ended;
};

class Listener : public CControlListener {
 public:
  void valueChanged(CDrawContext*, CControl* control) override {
    // The cast holds only for a PellixPositionView, so this listener must not be attached to
    // another kind of control.
    calls.push_back({control->getValue(), static_cast<PellixPositionView*>(control)->gestureEnded()});
  }
  std::vector<Call> calls;
};

const CRect kDisplay(17, 13, 329, 199);

TEST(PellixPositionView, MarkersStayInsideTheDisplayAndSizesPickTheirColour) {
  PellixPositionView view(kDisplay, nullptr, 139);
  struct Case {
    float x, y;
    int size;
    CPoint centre;
  };
  // The cases cover the plain mapping and both limits. 2.0 with size 4 maps to 627 and 375 and is
  // cut to 326 and 196; 0.0 with size 1 has a half of 0, so the 3-pixel margin stays.
  for (const Case& c :
       {Case{1.0f, 1.0f, 6, CPoint(315, 189)}, Case{0.0f, 0.0f, 10, CPoint(5, 5)}, Case{0.5f, 0.5f, 6, CPoint(159, 96)},
        Case{2.0f, 2.0f, 4, CPoint(326, 196)}, Case{0.0f, 0.0f, 1, CPoint(3, 3)}}) {
    view.setUnitPosition(c.x, c.y, 2, c.size);
    EXPECT_EQ(view.marker(2), c.centre) << c.x << "," << c.y << " size " << c.size;
    EXPECT_EQ(view.markerSize(2), c.size);
  }
  view.setUnitPosition(0.5f, 0.5f, 7, 6);  // no such unit: nothing written
  EXPECT_EQ(PellixPositionView::MarkerColor(0, 16), (CColor{127, 0, 0, 255}));
  EXPECT_EQ(PellixPositionView::MarkerColor(1, 6), (CColor{207, 207, 0, 255}));
  // 255 - 320 is -65, which the mask turns into 191: the channel wraps instead of stopping at 0.
  EXPECT_EQ(PellixPositionView::MarkerColor(3, 40), (CColor{0, 0, (255 - 320) & 0xff, 255}));
}

TEST(PellixPositionView, TraceSamplesGoWhereTheIndexPointsAndBadIndicesStartOver) {
  PellixPositionView view(kDisplay, nullptr, 139);
  EXPECT_EQ(view.trace(0), 64);
  view.setTraceIndex(5);
  view.setTraceValue(30);
  EXPECT_EQ(view.trace(5), 30);
  view.setTraceValue(31);  // the index does not move by itself
  EXPECT_EQ(view.trace(5), 31);
  // 400 is past the 312 samples and -1 is before them. Neither is refused when set; the following
  // write is what lands on sample 0.
  view.setTraceIndex(400);
  view.setTraceValue(20);
  EXPECT_EQ(view.trace(0), 20);
  view.setTraceIndex(-1);
  view.setTraceValue(21);
  EXPECT_EQ(view.trace(0), 21);
}

TEST(PellixPositionView, DrawsTheMapAndStripAndFramesThePanelInTheUnitsColour) {
  PellixPositionView view(kDisplay, nullptr, 139);
  // Unit 7 does not exist and shows the fallback: the frame takes the last unit's blue.
  for (const auto& [unit, color] : {std::pair{2, CColor{0, 255, 0, 255}}, std::pair{7, CColor{0, 0, 255, 255}},
                                    std::pair{0, CColor{255, 0, 0, 255}}}) {
    // A new recorder for each unit, so the counts below belong to a single draw.
    FillRecorder context;
    view.setHighlightUnit(unit);
    view.draw(&context);
    ASSERT_EQ(context.bitmaps.size(), 2u);  // the map and the strip, each in one copy
    EXPECT_EQ(context.bitmaps[0].dest, kDisplay);
    EXPECT_EQ(context.bitmaps[1].dest, CRect(143, 282, 206, 314));
    // Just the outline is filled on this context; the map and strip are painted on offscreen
    // contexts of their own and arrive as copies.
    ASSERT_EQ(context.colors.size(), 4u);  // the outline's four sides
    for (const CColor& drawn : context.colors) EXPECT_EQ(drawn, color) << unit;
    EXPECT_FALSE(view.isDirty());
  }
}

TEST(PellixPositionView, ADragReportsWhileDirtyAndEndsAtZero) {
  Listener listener;
  PellixPositionView view(kDisplay, &listener, 139);
  RecordingDrawContext context;
  // Two polls with the button held, then the script runs out and the loop sees the release. No
  // idle handler clears the dirty flag here, so both passes report.
  context.script({{kLButton, CPoint(100, 50)}, {kLButton, CPoint(120, 60)}});
  CPoint where(90, 40);
  view.mouse(&context, where, kLButton);
  ASSERT_EQ(listener.calls.size(), 3u);  // two passes while dirty, then the release
  EXPECT_FALSE(listener.calls[0].ended);
  EXPECT_TRUE(listener.calls[2].ended);
  EXPECT_EQ(listener.calls[2].value, 0.0f);
  // The caller's point follows the pointer and ends at the last scripted place.
  EXPECT_EQ(where, CPoint(120, 60));

  // Clean (nothing moves): only the release reports.
  listener.calls.clear();
  // The view has not been drawn, so the flag has to be cleared by hand to get a drag without
  // reports on the way.
  view.setDirty(false);
  context.script({{kRButton | kAlt, CPoint(100, 50)}});
  view.mouse(&context, where, kRButton | kAlt);
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_TRUE(listener.calls[0].ended);
}

TEST(PellixPositionView, OtherButtonCombinationsToggleOnceThenReset) {
  Listener listener;
  PellixPositionView view(kDisplay, &listener, 139);
  RecordingDrawContext context;
  CPoint where(90, 40);
  // Shift lets the left button past the first check but matches no drag combination. The value
  // goes to 1 and is reported, then to 0 and is reported again; no script is needed because this
  // path does not poll the buttons.
  view.mouse(&context, where, kLButton | kShift);
  ASSERT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(listener.calls[0].value, 1.0f);
  EXPECT_EQ(listener.calls[1].value, 0.0f);

  listener.calls.clear();
  view.mouse(&context, where, kMButton | kShift);  // none of left, right, Alt: ignored
  // With the mouse disabled even a plain left press, which would otherwise start a drag, produces
  // no call.
  view.setMouseEnabled(false);
  view.mouse(&context, where, kLButton);
  EXPECT_TRUE(listener.calls.empty());
}

TEST(PellixBitmapButton, ShowsItsPictureOverTheDisplayOnlyWhileSet) {
  auto* picture = new CBitmap(145);
  // The control's own rectangle is empty, so the picture can only appear through the separate
  // display rectangle.
  PellixBitmapButton overlay(CRect(0, 0, 0, 0), nullptr, 128, picture, kDisplay, CPoint(0, 0));
  picture->forget();  // the overlay keeps its own reference
  RecordingDrawContext context;
  overlay.draw(&context);
  EXPECT_TRUE(context.bitmaps.empty());
  overlay.setValue(1.0f);
  overlay.draw(&context);
  // The same context recorded both draws, so a count of 1 shows that the draw at value 0 added
  // nothing.
  ASSERT_EQ(context.bitmaps.size(), 1u);
  EXPECT_EQ(context.bitmaps[0].dest, kDisplay);
  EXPECT_FALSE(overlay.isDirty());
  CPoint where(20, 20);
  overlay.mouse(&context, where, kLButton);  // ignores the mouse
  EXPECT_EQ(overlay.getValue(), 1.0f);
}

}  // namespace
}  // namespace pellix

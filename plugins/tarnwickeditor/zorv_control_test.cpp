// TarnwickEditor's controls against the effect on a recording surface: the slider's and the
// knob's value arithmetic, readout stepping and drags, the switch, and pointer coordinates
// that wrap while the pointer is captured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/editor/testing/recording_host.h"
#include "plugins/tarnwickeditor/tarnwick_editor.h"
#include "plugins/tarnwickeditor/tarnwick_effect.h"
#include "plugins/tarnwickeditor/zorv_control.h"

namespace tarnwick {
namespace {

using editortest::RecordingHost;
using Automation = std::pair<VstInt32, float>;

// Remembers what was drawn; the pointer is held in place unless told otherwise.
class RecordingSurface : public ZorvSurface {
 public:
  using ZorvSurface::ZorvSurface;
  // Records the picture id without its position, which is enough to tell which frame or switch
  // state was drawn.
  void drawPicture(long id, long, long) override { pictures.push_back(id); }
  void drawThumb(const ZRect& thumb) override { thumbs.push_back(thumb); }
  void eraseRect(const ZRect&, bool) override {}
  void drawString(const char* text, long, long, bool) override { strings.push_back(text); }
  // A fixed width makes readout rectangles the same on every machine: two digits give 2 x 7 + 1,
  // plus 3 on each side, 21 pixels.
  long charWidth() override { return 7; }
  void hideCursor() override { hidden = true; }
  void showCursor() override { hidden = false; }
  // When false, plays a server that does not let the pointer be moved, which sends DoMouse down
  // its other path.
  bool warpPointer(long, long) override { return warps; }

  std::vector<long> pictures;
  std::vector<ZRect> thumbs;
  std::vector<std::string> strings;
  bool hidden = false;
  bool warps = true;
};

// Hands the effect's stored values back to the control, as the editor does.
class Echo : public TarnwickEditorLink {
 public:
  // Closes the loop that a drag relies on: without it the automated value would reach the effect
  // but not the control, and the next step would count from the old value.
  void SetParameter(long index, float value) override {
    if (control != nullptr) control->SetValue(index, value);
  }
  bool NextWindowEvent(TarnwickEditorEvent&) override { return false; }
  ZorvControl* control = nullptr;
};

// Each test gets its own effect, linked to an echo that follows the control made last.
class ZorvControlTest : public testing::Test {
 protected:
  ZorvControlTest() {
    // Runs after the members are built, so whatever the effect's construction recorded is dropped
    // and the automation counts start from zero.
    RecordingHost::Clear();
    effect.SetEditorLink(&echo);
  }
  // Makes a control at a fixed place for its parameter. The starting value goes to the control
  // alone; the effect keeps its program value, so the two can differ until something is automated.
  std::unique_ptr<ZorvControl> make(long index, float value) {
    static constexpr struct {
      int type;
      long x, y;
    } kPlaces[] = {{1, 28, 180},  {1, 78, 180},  {1, 165, 180}, {1, 264, 180}, {1, 343, 180},
                   {1, 394, 180}, {1, 448, 180}, {3, 111, 206}, {7, 193, 206}, {7, 193, 257}};
    auto control =
        ZorvControl::Create(surface, kPlaces[index].type, kPlaces[index].x, kPlaces[index].y, &effect, index);
    control->SetValue(index, value);
    // Clears the mark left by the starting value, so later checks see just the test's own changes.
    // The redraw mark stays set.
    control->TakeChanged(index);
    // Needed for readout drags, since the rectangle is empty until now.
    control->LayoutReadout();
    echo.control = control.get();
    return control;
  }
  // One mouse event as the window reports it.
  void event(ZorvControl& control, long x, long y, int button, bool press = false) {
    // Wraps negative positions as the window does: -1 arrives as 65535.
    surface.mouse.x = x & 0xffff;
    surface.mouse.y = y & 0xffff;
    surface.mouse.button = button;
    // Just a press leaves a click to be taken; moves and releases are sent without one and cannot
    // start a drag.
    if (press) surface.mouse.clickPending = 1;
    control.DoMouse(control.index(), surface.mouse.x, surface.mouse.y);
  }

  // Built in this order and destroyed in reverse: the pictures exist before the surface that is
  // given them, and the effect goes before the echo it is linked to.
  ZorvPictures pictures;
  RecordingSurface surface{pictures};
  Echo echo;
  TarnwickEffect effect{RecordingHost::Callback};
};

TEST_F(ZorvControlTest, SliderThumbFollowsTheMouseSevenPixelsAboveIt) {
  auto slider = make(0, 0.5f);
  EXPECT_EQ(slider->track(), (ZRect{28, 180, 43, 294}));
  slider->PlaceThumb();
  EXPECT_EQ(slider->thumb().top, 231);  // trunc(49.5 + 182)
  struct Case {
    long mouseY;
    float value;
  };
  for (const Case& c :
       {Case{189, 1.0f}, Case{150, 1.0f}, Case{288, 0.0f}, Case{400, 0.0f}, Case{238, 1.0f - 49.0f / 99.0f}}) {
    // The 7 is taken off here because DoMouse does so before calling. Mouse 189 gives 182, the top
    // of the travel, and 288 gives 281, which is 99 lower.
    EXPECT_FLOAT_EQ(slider->ValueFromPoint(0, 35, c.mouseY - 7), c.value) << c.mouseY;
  }
  EXPECT_EQ(slider->ValueFromPoint(3, 35, 238), 0.0f);  // another index

  // A press on the track takes the click, sets the value at once and follows the drag.
  event(*slider, 35, 238, 1, true);
  EXPECT_TRUE(slider->dragging());
  // 50/99: the press alone sets the value, before the pointer has moved.
  EXPECT_NEAR(effect.getParameter(0), 0.5050505f, 1e-6f);
  event(*slider, 35, 189, 1);
  EXPECT_FLOAT_EQ(effect.getParameter(0), 1.0f);
  event(*slider, 35, 189, 0);
  EXPECT_FALSE(slider->dragging());
  // One for the press and one for the move; the release sends nothing.
  EXPECT_EQ(RecordingHost::Automations().size(), 2u);
}

TEST_F(ZorvControlTest, PointerLeftOrAboveTheCapturingWindowReadsAsNegative) {
  auto slider = make(0, 0.5f);
  event(*slider, 35, 238, 1, true);
  // The drag goes on outside the window. Read unsigned, y would lie far below the track and give 0
  // instead of 1.
  event(*slider, -1, -3, 1);  // arrives as 65535, 65533
  EXPECT_EQ(surface.mouse.y, 65533);
  EXPECT_FLOAT_EQ(effect.getParameter(0), 1.0f);
  auto knob = make(8, 0.5f);
  // x 202 is the knob's centre column, so a point far above it is straight up.
  EXPECT_FLOAT_EQ(knob->ValueFromPoint(8, 202, -100), 0.5f);
}

TEST_F(ZorvControlTest, KnobTurnsThroughThreeHundredDegreesWithADeadZoneBelow) {
  auto knob = make(8, 0.0f);
  EXPECT_EQ(knob->track(), (ZRect{193, 206, 212, 226}));
  // Centre (202, 216); ValueFromPoint adds 6 to y.
  struct Case {
    long x, y;
    float value;
  };
  // The two points 24 below the centre are one pixel apart. At 201 the angle is just above 0 and
  // is raised to 30, giving 0; at 202 it is 360 and is lowered to 330, giving 1.
  for (const Case& c :
       {Case{202, 200 - 6, 0.5f}, Case{180, 216 - 6, 0.2f}, Case{230, 216 - 6, 0.8f}, Case{201, 240 - 6, 0.0f},
        Case{202, 240 - 6, 1.0f}, Case{202, 216 - 6, 0.2f}}) {  // centre: as left
    EXPECT_NEAR(knob->ValueFromPoint(8, c.x, c.y), c.value, 1e-5f) << c.x << "," << c.y;
  }
  // The cast holds because index 8 is made with type 7, for which Create returns this class.
  auto* strip = static_cast<ZorvFilmstripControl*>(knob.get());
  for (const auto& [value, frame] : {std::pair{1.0f, 29L}, std::pair{0.5f, 14L}, std::pair{0.03f, 0L}}) {
    knob->SetValue(8, value);
    EXPECT_EQ(strip->FrameIndex(), frame) << value;
  }
}

TEST_F(ZorvControlTest, ArrowKeysStepTheHighlightedReadoutByOneUnit) {
  auto slider = make(0, 0.5f);
  slider->DoKey(kZorvUp);                          // not highlighted: nothing
  EXPECT_FLOAT_EQ(effect.getParameter(0), 0.51f);  // the program's value, untouched
  // Over the track with no button held, which is what Idle needs to highlight the control.
  surface.mouse = {35, 250, 0, 0};
  slider->Idle();
  ASSERT_TRUE(slider->highlighted());
  slider->DoKey(kZorvUp);
  // From 49.5 one whole unit up is 50.5: the fraction is kept, while the readout moves from 49 to
  // 50.
  EXPECT_NEAR(slider->GetValue(0), 50.5f / 99.0f, 1e-6f);
  EXPECT_EQ(slider->ReadoutNumber(), 50);
  struct Case {
    float from;
    long key;
    float to;
  };
  // At the ends a step leaves the value where it is: up from 1 is limited, and down from 0 finds
  // no lower number.
  for (const Case& c : {Case{1.0f, kZorvRight, 1.0f}, Case{0.0f, kZorvDown, 0.0f}, Case{0.0f, kZorvLeft, 0.0f},
                        Case{50.0f / 99.0f, kZorvDown, 49.0f / 99.0f}}) {
    slider->SetValue(0, c.from);
    slider->DoKey(c.key);
    EXPECT_NEAR(slider->GetValue(0), c.to, 1e-6f) << c.from;
  }
  auto toggle = make(7, 0.0f);
  // The pointer is over the switch, so it is highlighted and the key is refused by the switch
  // itself, not for want of a highlight.
  surface.mouse = {115, 210, 0, 0};
  toggle->Idle();
  toggle->DoKey(kZorvUp);  // the switch ignores keys
  EXPECT_EQ(toggle->GetValue(7), 0.0f);
}

TEST_F(ZorvControlTest, AReadoutDragCountsPixelsFromTheAnchorWithThePointerHidden) {
  auto slider = make(0, 0.5f);
  const ZRect readout = slider->readout();
  ASSERT_FALSE(readout.empty());
  const long x = readout.left + 4;
  const long y = readout.top + 4;
  // The press sets the anchor, hides the pointer and starts the drag without changing the value.
  event(*slider, x, y, 1, true);
  EXPECT_TRUE(slider->readoutDragging());
  EXPECT_TRUE(surface.hidden);
  event(*slider, x, y - 3, 1);  // 3 pixels up
  // 49.5 + 3 - 0.1 = 52.4.
  EXPECT_NEAR(effect.getParameter(0), 52.4f / 99.0f, 1e-6f);
  EXPECT_EQ(slider->ReadoutNumber(), 52);
  // Letting go ends the drag and shows the pointer again, leaving the value as it is.
  event(*slider, x, y, 0);  // released
  EXPECT_FALSE(slider->readoutDragging());
  EXPECT_FALSE(surface.hidden);

  // Where the pointer cannot be moved back, each move counts from the last one.
  surface.warps = false;
  // The echo now follows this control instead of the slider. Its readout counts to 1200, so 0.5
  // stands for 600.
  auto time = make(5, 0.5f);
  const ZRect timeReadout = time->readout();
  event(*time, timeReadout.left + 4, timeReadout.top + 4, 1, true);
  event(*time, timeReadout.left + 4, timeReadout.top + 14, 1);  // 10 down
  const float after = effect.getParameter(5);
  // Ten pixels take off 9.9, leaving 590.1.
  EXPECT_NEAR(after, (600.0f - 9.9f) / 1200.0f, 1e-5f);
  event(*time, timeReadout.left + 4, timeReadout.top + 15, 1);  // one more
  // The anchor has moved to the last position, so this is one pixel and takes off 0.9. From the
  // old anchor it would count as eleven.
  EXPECT_NEAR(effect.getParameter(5), (after * 1200.0f - 0.9f) / 1200.0f, 1e-5f);
}

TEST_F(ZorvControlTest, SwitchTogglesOnEachClickAndHostValuesMarkOnlyWhenTheyDiffer) {
  auto toggle = make(7, 0.0f);
  event(*toggle, 115, 210, 1, true);
  EXPECT_EQ(effect.getParameter(7), 1.0f);
  // A release brings no click, so the switch must not toggle back; the list below holds one entry
  // for each press.
  event(*toggle, 115, 210, 0);
  event(*toggle, 115, 210, 1, true);
  EXPECT_EQ(effect.getParameter(7), 0.0f);
  EXPECT_EQ(RecordingHost::Automations(), (std::vector<Automation>{{7, 1.0f}, {7, 0.0f}}));

  toggle->TakeChanged(7);
  // Values coming back from the effect rely on this: without the comparison each echo would count
  // as a new change.
  toggle->SetValue(7, 0.0f);  // the value it holds: nothing marked
  EXPECT_FALSE(toggle->TakeChanged(7));
  toggle->SetValue(7, 1.0f);
  EXPECT_TRUE(toggle->TakeChanged(7));
  surface.pictures.clear();
  toggle->Idle();  // the redraw waits for idle
  // A single entry, the picture for on: the switch draws one picture, with no thumb or readout.
  EXPECT_EQ(surface.pictures, std::vector<long>{141});
}

TEST(TarnwickTicks, SixteenPerSecondWrappingWithTheMillisecondProduct) {
  EXPECT_EQ(TicksOfMilliseconds(1000), 16u);
  EXPECT_EQ(TicksOfMilliseconds(0), 0u);
  // Just before and after milliseconds x 16 passes 2^32.
  EXPECT_EQ(TicksOfMilliseconds(268435455), 4294967u);
  EXPECT_EQ(TicksOfMilliseconds(268435456), 0u);
}

}  // namespace
}  // namespace tarnwick

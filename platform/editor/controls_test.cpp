// The controls' logic without any window system: how values map to pixels and images, how
// each control follows a scripted mouse, and what its listener hears.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/editor/editor_toolkit.h"
#include "platform/editor/testing/recording_draw_context.h"
#include "platform/editor/testing/test_bitmaps.h"

namespace {

using editortest::kHandle;
using editortest::kStrip;
using editortest::kTrack;
using editortest::MouseStep;
using editortest::RecordingDrawContext;

// Keeps what the controls report, in order. Each entry copies the tag and the value at the moment
// of the call, so a test can check the values in the middle of a drag as well as the last one, and
// the length of heard shows when a control spoke without need.
struct Listener : CControlListener {
  void valueChanged(CDrawContext*, CControl* control) override {
    heard.emplace_back(control->getTag(), control->getValue());
  }
  std::vector<std::pair<long, float>> heard;
};

// Owns one bitmap reference for the length of a test.
struct Bitmap {
  // Declare it before the controls that draw the bitmap. Locals end in reverse order, so the
  // test's reference then outlasts the controls.
  explicit Bitmap(long id) : bitmap(new CBitmap(id)) {}
  ~Bitmap() { bitmap->forget(); }
  CBitmap* bitmap;
};

// Each case starts a fresh gesture at start with startValue and asks for the value at one later
// mouse position, so no case depends on the one before.
TEST(KnobGesture, MapsTheMouseToValuesInEachMode) {
  const CRect knob(0, 0, 100, 100);  // centre (50, 50)
  struct Case {
    int mode;
    CPoint start;
    float startValue;
    CPoint to;
    long buttons;
    float expected;
  };
  // Linear looks at the vertical distance alone: from v 50 to v 0 is 50 of 200 pixels, so 0.5
  // becomes 0.75, or 0.525 with Shift. The move to (90, 100) loses 0.25 and its 40 pixels sideways
  // count for nothing. The circular modes spread the range over 270 degrees clockwise from the
  // lower left: (0, 50) lies 45 degrees along, which is 45 / 270 = 1/6, and a quarter turn is 90 /
  // 270 = 1/3.
  const Case cases[] = {
      // Linear: 200 pixels for the whole range, up raises; Shift is ten times finer.
      {kLinearMode, {50, 50}, 0.5f, {50, 0}, kLButton, 0.75f},
      {kLinearMode, {50, 50}, 0.5f, {90, 100}, kLButton, 0.25f},
      {kLinearMode, {50, 50}, 0.5f, {50, 0}, kLButton | kShift, 0.525f},
      {kLinearMode, {50, 50}, 0.9f, {50, -500}, kLButton, 1.0f},  // clamped
      // Circular: lower left is 0, straight up 0.5, lower right 1.
      {kCircularMode, {50, 50}, 0.0f, {0, 100}, kLButton, 0.0f},
      {kCircularMode, {50, 50}, 0.0f, {50, 0}, kLButton, 0.5f},
      {kCircularMode, {50, 50}, 0.0f, {100, 100}, kLButton, 1.0f},
      {kCircularMode, {50, 50}, 0.0f, {0, 50}, kLButton, 1.0f / 6},
      // Relative circular: turning a quarter clockwise adds a third of the range.
      {kRelativCircularMode, {50, 0}, 0.2f, {100, 50}, kLButton, 0.2f + 1.0f / 3},
      {kRelativCircularMode, {100, 50}, 0.5f, {50, 0}, kLButton, 0.5f - 1.0f / 3},
  };
  for (const Case& c : cases) {
    KnobGesture gesture(c.mode, knob, c.start, c.startValue);
    EXPECT_NEAR(gesture.valueAt(c.to, c.buttons), c.expected, 1e-4)
        << "mode " << c.mode << " to " << c.to.h << "," << c.to.v;
  }
}

TEST(AnimKnob, ShowsTheImageOfItsValueAndFollowsALinearDrag) {
  Bitmap strip(kStrip);
  Listener listener;
  CAnimKnob knob(CRect(10, 10, 30, 30), &listener, 3, 10, 20, strip.bitmap);
  RecordingDrawContext context;
  // Values outside 0 to 1 show the nearest end image: 1.7 gives image 9, the last of ten, and -1
  // gives image 0.
  for (auto [value, image] : {std::pair{0.0f, 0L}, {1.0f, 9L}, {0.5f, 5L}, {1.7f, 9L}, {-1.0f, 0L}}) {
    knob.setValue(value);
    EXPECT_EQ(knob.imageIndex(), image) << value;
  }
  knob.setValue(0.5f);
  // Empties the recording so that the size check below counts this one draw.
  context.clear();
  knob.draw(&context);
  ASSERT_EQ(context.bitmaps.size(), 1u);
  EXPECT_EQ(context.bitmaps[0].source, CPoint(0, 5 * 20));
  EXPECT_EQ(context.bitmaps[0].dest, CRect(10, 10, 30, 30));

  // The knob mode is static and so shared by every knob. It is set back right after the drag,
  // ahead of the assertions, because a failing ASSERT leaves the test at once and would otherwise
  // carry linear mode into later tests.
  AEffGUIEditor::setKnobMode(kLinearMode);
  // The press at (20, 20) is the start of the drag, and the script is what the drag loop reads
  // after it. Ten pixels up add 10 / 200 = 0.05 and fifty add 0.25, giving 0.55 and 0.75. The step
  // without buttons ends the loop and adds no third report.
  context.script({{kLButton, {20, 10}}, {kLButton, {20, -30}}, {0, {20, -30}}});
  CPoint where(20, 20);
  knob.mouse(&context, where, kLButton);
  AEffGUIEditor::setKnobMode(kCircularMode);
  ASSERT_EQ(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard[0].first, 3);
  EXPECT_NEAR(listener.heard[0].second, 0.55f, 1e-5);
  EXPECT_NEAR(listener.heard[1].second, 0.75f, 1e-5);
}

// The first half checks the mapping in both directions through direct calls; the second half
// drives the same slider with the mouse.
TEST(Slider, MapsValuesToHandlePixelsBothWays) {
  Bitmap track(kTrack);
  Bitmap handle(kHandle);  // 16 x 10
  Listener listener;
  // Vertical, 0 at the bottom: the handle's top runs from 20 (value 1) to 159 (value 0).
  CVerticalSlider vertical(CRect(25, 20, 50, 180), &listener, 5, 20, 159, handle.bitmap, track.bitmap);
  vertical.setOffsetHandle(CPoint(1, 0));
  struct Case {
    float value;
    long pixel;
  };
  // The travel is 159 - 20 = 139 pixels and positions round to whole pixels: 0.5 gives 159 - 69.5
  // = 89.5, so 90, and 0.25 gives 124.25, so 124. The x of 26 is the control's left edge 25 plus
  // the handle offset 1.
  for (const Case c : {Case{1.0f, 20}, Case{0.0f, 159}, Case{0.5f, 90}, Case{0.25f, 124}}) {
    vertical.setValue(c.value);
    EXPECT_EQ(vertical.handlePosition(), CPoint(26, c.pixel)) << c.value;
    // Rounding to a pixel loses up to half a pixel of value, so the way back can be off by 0.5 /
    // 139. The tolerance is just above that.
    EXPECT_NEAR(vertical.valueAtHandleEdge(c.pixel), c.value, 0.51f / 139) << c.value;
  }
  EXPECT_EQ(vertical.valueAtHandleEdge(0), 1.0f);    // above the travel
  EXPECT_EQ(vertical.valueAtHandleEdge(400), 0.0f);  // below it

  // Horizontal, 0 at the left: the handle's left edge from 10 to 110.
  CHorizontalSlider horizontal(CRect(10, 0, 126, 10), &listener, 6, 10, 110, handle.bitmap, track.bitmap);
  // 0.3 of the 100 pixels of travel, counted from 10, is 40.
  horizontal.setValue(0.3f);
  EXPECT_EQ(horizontal.handlePosition(), CPoint(40, 0));

  // A click on the track takes the handle's centre there; a drag follows the mouse.
  RecordingDrawContext context;
  context.script({{kLButton, {30, 0}}, {0, {30, 0}}});
  // Value 0 puts the handle's top at 159, well below the click at 95, so the click lands on bare
  // track and not on the handle.
  vertical.setValue(0.0f);
  CPoint click(30, 90 + 5);
  // The handle is 10 pixels tall, so a click at 95 puts its top at 90, which is (159 - 90) / 139,
  // about 0.496. The scripted move to 0 asks for a top above the travel and is held at 1.
  vertical.mouse(&context, click, kLButton);
  // Exactly two reports also shows that the setValue calls above told the listener nothing; only
  // the mouse does.
  ASSERT_EQ(listener.heard.size(), 2u);
  EXPECT_NEAR(listener.heard[0].second, 0.5f, 1.0f / 139);
  EXPECT_EQ(listener.heard[1].second, 1.0f);  // the drag went past the top
  EXPECT_EQ(listener.heard.back().first, 5);
}

TEST(Switch, PositionsAcrossTheControlGiveEvenSteps) {
  Bitmap strip(kStrip);
  Listener listener;
  // The control is 60 pixels tall with 4 positions, so each takes 15 pixels, and position i stands
  // for the value i / 3.
  CVerticalSwitch vertical(CRect(82, 20, 97, 80), &listener, 0, 4, 60, 4, strip.bitmap);
  RecordingDrawContext context;
  const float expected[] = {0.0f, 1.0f / 3, 2.0f / 3, 1.0f};
  for (long position = 0; position < 4; ++position) {
    // Seven pixels into each 15 pixel step, near its middle, so rounding at the borders between
    // steps plays no part.
    CPoint where(90, 20 + 15 * position + 7);
    vertical.mouse(&context, where, kLButton);
    EXPECT_NEAR(vertical.getValue(), expected[position], 1e-6);
    context.clear();
    vertical.draw(&context);
    ASSERT_EQ(context.bitmaps.size(), 1u);
    EXPECT_EQ(context.bitmaps[0].source.v, 60 * position);
  }
  ASSERT_EQ(listener.heard.size(), 3u);  // the first click kept 0: nothing changed

  CHorizontalSwitch horizontal(CRect(0, 0, 30, 10), &listener, 7, 3, 10, 3, strip.bitmap);
  // Three positions of 10 pixels each: x 29 is the last pixel of the third, whose value is 2 / 2 =
  // 1.
  CPoint right(29, 5);
  horizontal.mouse(&context, right, kLButton);
  EXPECT_EQ(horizontal.getValue(), 1.0f);
}

TEST(Buttons, KickSendsOneOnPressAndZeroOnRelease) {
  Bitmap strip(kStrip);
  Listener listener;
  CKickButton kick(CRect(0, 0, 20, 20), &listener, 9, 20, strip.bitmap);
  RecordingDrawContext context;
  // The button is held for two reads and then released. Holding reports nothing new, so the
  // listener hears only the press and the release.
  context.script({{kLButton, {5, 5}}, {kLButton, {5, 5}}, {0, {5, 5}}});
  CPoint where(5, 5);
  kick.mouse(&context, where, kLButton);
  ASSERT_EQ(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard[0], std::make_pair(9L, 1.0f));
  EXPECT_EQ(listener.heard[1], std::make_pair(9L, 0.0f));
  EXPECT_EQ(kick.getValue(), 0.0f);
}

TEST(Buttons, OnOffAndMovieButtonsToggleAndShowTheirImage) {
  Bitmap strip(kStrip);
  Listener listener;
  RecordingDrawContext context;
  COnOffButton onOff(CRect(177, 169, 255, 208), &listener, 4, strip.bitmap);
  CMovieButton movie(CRect(143, 59, 158, 74), &listener, 4, 15, strip.bitmap);
  CMovieBitmap picture(CRect(0, 0, 20, 20), nullptr, 0, 10, 20, strip.bitmap);
  // This point lies inside onOff but outside movie, which toggles all the same: mouse() does not
  // check the position for these buttons. Choosing the control under the pointer is left to its
  // caller.
  CPoint where(180, 170);
  // Three clicks, an odd number, so both buttons are left on for the draws below.
  for (float expected : {1.0f, 0.0f, 1.0f}) {
    onOff.mouse(&context, where, kLButton);
    movie.mouse(&context, where, kLButton);
    EXPECT_EQ(onOff.getValue(), expected);
    EXPECT_EQ(movie.getValue(), expected);
  }
  context.clear();
  onOff.draw(&context);  // on: the lower half, as tall as the control
  movie.draw(&context);  // on: image 1
  EXPECT_EQ(context.bitmaps[0].source, CPoint(0, 39));
  EXPECT_EQ(context.bitmaps[1].source, CPoint(0, 15));
  // A press with another button does nothing.
  onOff.mouse(&context, where, kRButton);
  EXPECT_EQ(onOff.getValue(), 1.0f);
  // The value 1/3 picks image 3 of the ten. The picture only shows a value, so it takes no mouse.
  picture.setValue(1.0f / 3);
  EXPECT_EQ(picture.imageIndex(), 3);
  EXPECT_FALSE(picture.getMouseEnabled());
}

TEST(OptionMenu, TheValueIsTheChosenEntryAndDismissingChangesNothing) {
  editortest::RecordingPlatform::Install();
  Listener listener;
  {
    CFrame frame(CRect(0, 0, 300, 250), reinterpret_cast<void*>(1), nullptr);
    auto* menu = new COptionMenu(CRect(175, 25, 225, 54), &listener, 1);
    for (const char* entry : {"256", "512", "1024", "2048", "4096", "8192"}) menu->addEntry(entry);
    frame.addView(menu);
    // Six entries have the indexes 0 to 5, so 6 is refused and the current entry stays at 2.
    EXPECT_TRUE(menu->setCurrent(2));
    EXPECT_FALSE(menu->setCurrent(6));
    EXPECT_EQ(menu->getCurrent(), 2);
    auto* platform = editortest::RecordingPlatform::Last();

    // The scripted answer of the popup. The menu's value is the plain index, 4 and not a fraction
    // of 1, and the single report shows that setCurrent above was silent.
    platform->menuAnswer = 4;
    frame.onMouseDown(CPoint(200, 40), kLButton);
    EXPECT_EQ(platform->menuShown.size(), 6u);
    EXPECT_EQ(platform->menuSelected, 2);  // the list marks the current entry
    EXPECT_EQ(menu->getValue(), 4.0f);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0], std::make_pair(1L, 4.0f));

    platform->menuAnswer = -1;
    frame.onMouseDown(CPoint(200, 40), kLButton);
    EXPECT_EQ(menu->getValue(), 4.0f);
    EXPECT_EQ(listener.heard.size(), 1u);

    platform->recorder.clear();
    menu->draw(&platform->recorder);
    ASSERT_FALSE(platform->recorder.strings.empty());
    EXPECT_EQ(platform->recorder.strings.back(), "4096");
  }
  editortest::RecordingPlatform::Uninstall();
}

TEST(SpecialDigit, DrawsEachDigitFromTheStripAndLimitsTheNumber) {
  Bitmap strip(kStrip);  // ten digit images of 20
  long xpos[] = {200, 213, 226, 239};
  long ypos[] = {120, 120, 120, 120};
  // The size passed in covers just the first digit. The control grows to the right edge of the
  // last one, 239 + 13 = 252, and keeps its own bottom at 142.
  CSpecialDigit digits(CRect(200, 120, 213, 142), nullptr, 0, 0, 4, xpos, ypos, 13, 20, strip.bitmap);
  EXPECT_EQ(digits.getSize(), CRect(200, 120, 252, 142));  // covers every digit
  struct Case {
    float value;
    long expected[4];
  };
  // Fractions are cut off, not rounded (7.9 shows 7), a number too long for four digits shows
  // 9999, and negative numbers and NaN show 0.
  for (const Case& c : {Case{1234.0f, {1, 2, 3, 4}}, Case{7.9f, {0, 0, 0, 7}}, Case{123456.0f, {9, 9, 9, 9}},
                        Case{-5.0f, {0, 0, 0, 0}}, Case{NAN, {0, 0, 0, 0}}}) {
    digits.setValue(c.value);
    for (long i = 0; i < 4; ++i) EXPECT_EQ(digits.digitAt(i), c.expected[i]) << c.value;
  }
  // 305 is drawn as 0, 3, 0, 5: leading zeros are drawn too. Place 1 shows the 3, from row 3 * 20
  // of the strip.
  digits.setValue(305.0f);
  RecordingDrawContext context;
  digits.draw(&context);
  ASSERT_EQ(context.bitmaps.size(), 4u);
  EXPECT_EQ(context.bitmaps[1].dest, CRect(213, 120, 226, 140));
  EXPECT_EQ(context.bitmaps[1].source, CPoint(0, 3 * 20));
  EXPECT_EQ(context.bitmaps[2].source, CPoint(0, 0));
}

TEST(VuMeter, FallsByItsStepPerRedrawAndShowsNegativeValuesAsNothing) {
  Bitmap on(kTrack);
  Bitmap off(kTrack);
  CVuMeter meter(CRect(22, 19, 30, 81), on.bitmap, off.bitmap, 32, kVertical);
  meter.setDecreaseStepValue(0.025f);
  RecordingDrawContext context;
  meter.setValue(0.5f);
  // A rise shows at once: one draw takes the meter from 0 to 0.5, which lights 0.5 * 32 = 16 LEDs.
  // Only the fall goes step by step.
  meter.draw(&context);
  EXPECT_EQ(meter.shownValue(), 0.5f);
  EXPECT_EQ(meter.litLeds(), 16);
  meter.setValue(-0.8f);  // a raw negative sample
  int redraws = 0;
  // setDirty(false) clears the ordinary mark on each pass, so the loop goes on only because
  // isDirty also answers true while the meter is falling. The limit of 100 turns a meter that
  // never arrives into a failure instead of a hang.
  while (meter.isDirty() && redraws < 100) {
    meter.draw(&context);
    meter.setDirty(false);
    ++redraws;
  }
  EXPECT_EQ(redraws, 20);  // 0.5 / 0.025
  EXPECT_EQ(meter.shownValue(), 0.0f);
  // A value above 1 lights all 32 LEDs and no more, so the lit part fills the whole control.
  meter.setValue(2.0f);
  context.clear();
  meter.draw(&context);
  EXPECT_EQ(meter.litLeds(), 32);
  ASSERT_EQ(context.bitmaps.size(), 2u);  // off, then the lit part
  EXPECT_EQ(context.bitmaps[1].dest, CRect(22, 19, 30, 81));
}

TEST(ParamDisplay, ShowsTwoDecimalsOrItsConverterText) {
  CParamDisplay display(CRect(25, 191, 50, 206));
  display.setValue(0.35f);
  EXPECT_EQ(display.text(), "0.35");
  // The lambda captures nothing, so it converts to the plain StringConvert function pointer. The
  // 256 is the room the display promises for the text.
  display.setStringConvert(
      [](float value, char* text) { std::snprintf(text, 256, "%d%%", static_cast<int>(value * 100)); });
  EXPECT_EQ(display.text(), "35%");
  EXPECT_FALSE(display.getMouseEnabled());
}

TEST(TextEdit, TypingThenReturnKeepsTheTextAndEscapeGoesBack) {
  editortest::RecordingPlatform::Install();
  Listener listener;
  {
    CFrame frame(CRect(0, 0, 100, 40), reinterpret_cast<void*>(1), nullptr);
    auto* edit = new CTextEdit(CRect(0, 0, 100, 20), &listener, 12, "abc");
    frame.addView(edit);
    frame.onMouseDown(CPoint(5, 5), kLButton);
    EXPECT_TRUE(edit->isEditing());
    // The text goes abc, abcd, abc, ab. The listener hears of it once, at Return, and not for each
    // key.
    frame.onKeyDown(0x0064 /* d */, "d");
    frame.onKeyDown(0xff08 /* BackSpace */, "");
    frame.onKeyDown(0xff08, "");
    frame.onKeyDown(0x0001, "\x01");  // control characters are not typed
    frame.onKeyDown(0xff0d /* Return */, "\r");
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(edit->getText(), "ab");
    ASSERT_EQ(listener.heard.size(), 1u);

    frame.onMouseDown(CPoint(5, 5), kLButton);
    // Escape drops the edit abx, restores the text from before the click and reports nothing.
    frame.onKeyDown(0x0078, "x");
    frame.onKeyDown(0xff1b /* Escape */, "");
    EXPECT_EQ(edit->getText(), "ab");
    EXPECT_EQ(listener.heard.size(), 1u);

    std::string longText(400, 'y');
    edit->setText(longText.c_str());
    // One byte more than kMaxText for the closing zero; the 400 characters come back cut to 255.
    char copy[CTextEdit::kMaxText + 1];
    edit->getText(copy);
    EXPECT_EQ(std::string(copy).size(), CTextEdit::kMaxText);
  }
  editortest::RecordingPlatform::Uninstall();
}

TEST(SplashScreen, AClickShowsThePictureOverEverythingAndAClickOnItHidesIt) {
  editortest::RecordingPlatform::Install();
  Listener listener;
  {
    // Declared before the frame, so it is released after the frame and its views are gone.
    Bitmap picture(kTrack);
    CFrame frame(CRect(0, 0, 300, 250), reinterpret_cast<void*>(1), nullptr);
    auto* slider = new COnOffButton(CRect(20, 20, 60, 60), &listener, 4, picture.bitmap);
    auto* splash = new CSplashScreen(CRect(17, 222, 211, 238), &listener, 10, picture.bitmap, CRect(15, 15, 277, 233));
    frame.addView(slider);
    frame.addView(splash);
    frame.onMouseDown(CPoint(100, 230), kLButton);
    EXPECT_TRUE(splash->isShown());
    EXPECT_EQ(frame.getModalView(), splash);
    // (30, 30) lies in both the button and the shown picture. While the splash is the modal view
    // it alone gets the click, so the button stays at 0; the same click after hiding reaches the
    // button.
    frame.onMouseDown(CPoint(30, 30), kLButton);  // over the button, but the splash takes it
    EXPECT_FALSE(splash->isShown());
    EXPECT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(frame.getModalView(), nullptr);
    frame.onMouseDown(CPoint(30, 30), kLButton);
    EXPECT_EQ(slider->getValue(), 1.0f);
  }
  editortest::RecordingPlatform::Uninstall();
}

}  // namespace

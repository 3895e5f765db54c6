// Lurvane's editor against its effect, headless: the menus' values both ways, Freeze and the
// blur slider, the display texts, and nothing touched while closed.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/editor/testing/headless_editor_test.h"
#include "plugins/lurvane/lurvane_effect.h"

namespace lurvane {
namespace {

using editortest::RecordingHost;
using editortest::RecordingPlatform;

// The views in the order the editor adds them.
enum View {
  kGateSlider,
  kBlurSlider,
  kPitchSlider,
  kFreeze,
  kFftSizeMenu,
  kOverlapsMenu,
  kWindowMenu,
  kGateDisplay,
  kBlurDisplay,
  kPitchDisplay,
  kAbout,
};
enum { kOverlaps, kFftSize, kWinType, kGate, kBlur, kPitch };

class LurvaneEditorTest : public editortest::HeadlessEditorTest<LurvanePlugin, LurvaneEditor> {
 protected:
  COptionMenu* menu(View which) { return static_cast<COptionMenu*>(view(which)); }
  // Chooses entry index from a menu as the user would.
  void choose(View which, long index) {
    RecordingPlatform::Last()->menuAnswer = index;
    click(which);
  }
  LurvanePlugin& plugin = effect;
};

TEST_F(LurvaneEditorTest, MenusSetTheirParametersAndShowTheHostsValues) {
  EXPECT_EQ(size().right, 300);
  EXPECT_EQ(size().bottom, 250);
  open();
  choose(kOverlapsMenu, 3);  // "x 6"
  EXPECT_FLOAT_EQ(plugin.getParameter(kOverlaps), 0.84f);
  idle();
  EXPECT_EQ(menu(kOverlapsMenu)->getCurrent(), 3);  // 0.84 shows "x 6" again
  choose(kWindowMenu, 3);                           // "bartlet"
  EXPECT_FLOAT_EQ(plugin.getParameter(kWinType), 0.75f);
  choose(kFftSizeMenu, 5);
  EXPECT_FLOAT_EQ(plugin.getParameter(kFftSize), 1.0f);
  EXPECT_EQ(RecordingHost::Automations().size(), 3u);

  struct HostValue {
    VstInt32 index;
    float value;
    View menuView;
    long shown;
  };
  for (const HostValue& c :
       {HostValue{kOverlaps, 0.3f, kOverlapsMenu, 2}, HostValue{kOverlaps, 0.125f, kOverlapsMenu, 0},
        HostValue{kOverlaps, 0.86f, kOverlapsMenu, 4}, HostValue{kWinType, 1.0f, kWindowMenu, 3},
        HostValue{kWinType, 0.3f, kWindowMenu, 1}, HostValue{kFftSize, 0.39f, kFftSizeMenu, 1},
        HostValue{kFftSize, 7.0f, kFftSizeMenu, 5}}) {
    plugin.setParameter(c.index, c.value);
    idle();
    EXPECT_EQ(menu(c.menuView)->getCurrent(), c.shown) << c.index << " " << c.value;
  }
}

TEST_F(LurvaneEditorTest, FreezeSetsFullBlurAndMovingBlurBelowTheTopTurnsItOff) {
  open();
  click(kFreeze);
  EXPECT_EQ(plugin.getParameter(kBlur), 1.0f);
  idle();
  EXPECT_EQ(view(kBlurSlider)->getValue(), 1.0f);
  EXPECT_EQ(view(kFreeze)->getValue(), 1.0f);
  // A drag on the blur slider from its handle down a little.
  mouse().script({{kLButton, CPoint(87, 45)}});
  editor->getFrame()->onMouseDown(CPoint(87, 25), kLButton);
  EXPECT_LT(plugin.getParameter(kBlur), 1.0f);
  idle();
  EXPECT_EQ(view(kFreeze)->getValue(), 0.0f);
  EXPECT_EQ(RecordingHost::Automations().front(), std::make_pair(VstInt32{kBlur}, 1.0f));
}

TEST_F(LurvaneEditorTest, DisplaysShowGateBlurAndPitchInTheirUnits) {
  char text[16];
  LurvaneEditor::BlurToText(0.35f, text);
  EXPECT_STREQ(text, "35%");
  LurvaneEditor::PitchToText(0.0f, text);
  EXPECT_STREQ(text, "-24.0");
  LurvaneEditor::PitchToText(0.75f, text);
  EXPECT_STREQ(text, "12.0");
  plugin.setParameter(kGate, 0.5f);
  plugin.setParameter(kPitch, 1.0f);
  open();
  EXPECT_EQ(static_cast<CParamDisplay*>(view(kGateDisplay))->text(), "0.50");
  EXPECT_EQ(static_cast<CParamDisplay*>(view(kPitchDisplay))->text(), "24.0");
}

TEST_F(LurvaneEditorTest, TheAboutAreaSetsNothingAndClosedEditorsIgnoreChanges) {
  open();
  click(kAbout);
  EXPECT_TRUE(static_cast<CSplashScreen*>(view(kAbout))->isShown());
  EXPECT_TRUE(RecordingHost::Automations().empty());
  close();
  plugin.setParameter(kPitch, 0.1f);  // closed: no control to move, nothing fails
  idle();
  EXPECT_EQ(editor->getFrame(), nullptr);
  open();
  EXPECT_FLOAT_EQ(view(kPitchSlider)->getValue(), 0.1f);  // read afresh on open
}

}  // namespace
}  // namespace lurvane

// Lurvane's editor against its effect, headless: the menus' values both ways, Freeze and the
// blur slider, the display texts, and nothing touched while closed.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/editor/testing/recording_draw_context.h"
#include "platform/editor/testing/recording_host.h"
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

class LurvaneEditorTest : public testing::Test {
 protected:
  LurvaneEditorTest() {
    RecordingPlatform::Install();
    RecordingHost::Clear();
    editor = static_cast<LurvaneEditor*>(plugin.getEditor());
  }
  ~LurvaneEditorTest() override { RecordingPlatform::Uninstall(); }

  void open() {
    ASSERT_EQ(plugin.dispatcher(effEditOpen, 0, 0, reinterpret_cast<void*>(1), 0), 1);
    idle();
  }
  void idle() { plugin.dispatcher(effEditIdle, 0, 0, nullptr, 0); }
  CControl* view(View which) { return static_cast<CControl*>(editor->getFrame()->getView(which)); }
  COptionMenu* menu(View which) { return static_cast<COptionMenu*>(view(which)); }
  // Chooses entry index from a menu as the user would.
  void choose(View which, long index) {
    RecordingPlatform::Last()->menuAnswer = index;
    const CRect& size = view(which)->getSize();
    editor->getFrame()->onMouseDown(CPoint(size.left + 5, size.top + 5), kLButton);
  }
  void click(View which) {
    const CRect& size = view(which)->getSize();
    editor->getFrame()->onMouseDown(CPoint(size.left + 5, size.top + 5), kLButton);
  }

  LurvanePlugin plugin{RecordingHost::Callback};
  LurvaneEditor* editor;
};

TEST_F(LurvaneEditorTest, MenusSetTheirParametersAndShowTheHostsValues) {
  ERect* rect = nullptr;
  ASSERT_EQ(plugin.dispatcher(effEditGetRect, 0, 0, &rect, 0), 1);
  EXPECT_EQ(rect->right, 300);
  EXPECT_EQ(rect->bottom, 250);
  open();
  choose(kOverlapsMenu, 3);  // "x 6"
  EXPECT_FLOAT_EQ(plugin.getParameter(kOverlaps), 0.84f);
  idle();
  EXPECT_EQ(menu(kOverlapsMenu)->getCurrent(), 3);  // 0.84 shows "x 6" again
  choose(kWindowMenu, 3);  // "bartlet"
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
  for (const HostValue& c : {HostValue{kOverlaps, 0.3f, kOverlapsMenu, 2},
                             HostValue{kOverlaps, 0.125f, kOverlapsMenu, 0},
                             HostValue{kOverlaps, 0.86f, kOverlapsMenu, 4},
                             HostValue{kWinType, 1.0f, kWindowMenu, 3},
                             HostValue{kWinType, 0.3f, kWindowMenu, 1},
                             HostValue{kFftSize, 0.39f, kFftSizeMenu, 1},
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
  auto& recorder = RecordingPlatform::Last()->recorder;
  recorder.script({{kLButton, CPoint(87, 45)}});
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
  plugin.dispatcher(effEditClose, 0, 0, nullptr, 0);
  plugin.setParameter(kPitch, 0.1f);  // closed: no control to move, nothing fails
  idle();
  EXPECT_EQ(editor->getFrame(), nullptr);
  open();
  EXPECT_FLOAT_EQ(view(kPitchSlider)->getValue(), 0.1f);  // read afresh on open
}

}  // namespace
}  // namespace lurvane

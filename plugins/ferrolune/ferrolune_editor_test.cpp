// Ferrolune's editor against its effect, headless.
#include <gtest/gtest.h>

#include "platform/editor/testing/headless_editor_test.h"
#include "plugins/ferrolune/ferrolune_editor.h"
#include "plugins/ferrolune/ferrolune_effect.h"

namespace ferrolune {
namespace {

using editortest::RecordingHost;
using editortest::RecordingPlatform;

class FerroluneEditorTest : public editortest::HeadlessEditorTest<FerroluneEffect, FerroluneEditor> {
 protected:
  CControl* slider(int i) { return view(i); }
  // The display index starts after the five sliders, so display(3) is view 8; the cast holds only
  // while the editor adds its views in that order.
  CParamDisplay* display(int i) { return static_cast<CParamDisplay*>(view(FerroluneEditor::kColumns + i)); }
};

TEST_F(FerroluneEditorTest, MovingASliderToTheTopSetsItsParameterToOne) {
  EXPECT_EQ(size().right, 193);
  EXPECT_EQ(size().bottom, 271);
  open();
  // Slider 3: from its handle at the bottom, dragged far above the top.
  mouse().script({{kLButton, CPoint(128, 80)}, {kLButton, CPoint(128, -40)}});
  // The scripted moves must be queued first: the parameter is checked right after this call, so
  // the whole drag has to run inside it.
  editor->getFrame()->onMouseDown(CPoint(128, 163), kLButton);
  EXPECT_EQ(effect.getParameter(3), 1.0f);
  ASSERT_FALSE(RecordingHost::Automations().empty());
  EXPECT_EQ(RecordingHost::Automations().back(), std::make_pair(VstInt32{3}, 1.0f));
  // The effect's setParameter only marks the change for the editor, so the display text is current
  // only after an idle pass.
  idle();
  EXPECT_EQ(display(3)->text(), "1.00");
}

TEST_F(FerroluneEditorTest, AProgramChangeMovesEverySliderAndDisplay) {
  open();
  effect.dispatcher(effSetProgram, 0, 3, nullptr, 0);  // "Giggle"
  // The program change arrives as five separate setParameter marks, which this one idle pass must
  // deliver to both rows of views.
  idle();
  const float giggle[] = {0.96f, 0.99f, 0.18f, 0.99f, 1.0f};
  for (int i = 0; i < FerroluneEditor::kColumns; ++i) {
    EXPECT_FLOAT_EQ(slider(i)->getValue(), giggle[i]) << i;
    EXPECT_FLOAT_EQ(display(i)->getValue(), giggle[i]) << i;
  }
}

TEST_F(FerroluneEditorTest, ChangesWhileClosedTouchNothingAndShowOnOpen) {
  effect.setParameter(2, 0.4f);
  // A mark made while closed must survive idle without building a frame.
  idle();
  EXPECT_EQ(editor->getFrame(), nullptr);
  open();
  EXPECT_FLOAT_EQ(slider(2)->getValue(), 0.4f);
  close();
  effect.setParameter(2, 0.6f);
  idle();
  // Reopening has to take the value from the effect, 0.6, and not the 0.4 shown before the close.
  open();
  EXPECT_FLOAT_EQ(slider(2)->getValue(), 0.6f);
}

}  // namespace
}  // namespace ferrolune

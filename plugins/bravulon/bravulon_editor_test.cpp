// Bravulon's editor against its effect, headless: what each control sends, what the editor
// shows of the effect, and what it redraws.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/editor/testing/headless_editor_test.h"
#include "plugins/bravulon/bravulon_editor.h"
#include "plugins/bravulon/bravulon_effect.h"

namespace bravulon {
namespace {

using editortest::RecordingHost;
using editortest::RecordingPlatform;

// The views in the order the editor adds them.
enum View {
  kNoteDisplay,
  kVelocityDisplay,
  kFrequencyDisplay,
  kFreqKnob,
  kResKnob,
  kNoteAmountKnob,
  kIndicator,
  kTypeSwitch,
  kNoteButton,
  kHangButton,
  kLeftMeter,
  kRightMeter,
};

class BravulonEditorTest : public editortest::HeadlessEditorTest<BravulonEffect, BravulonEditor> {
 protected:
  CPoint centre(View which) {
    const CRect& size = view(which)->getSize();
    return CPoint((size.left + size.right) / 2, (size.top + size.bottom) / 2);
  }
};

TEST_F(BravulonEditorTest, ReportsItsSizeAndStartsFromTheEffect) {
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(effect.getAeffect()->flags & effFlagsHasEditor);
  EXPECT_EQ(size().right - size().left, 255);
  EXPECT_EQ(size().bottom - size().top, 216);
  effect.setParameter(kRes, 0.7f);
  open();
  EXPECT_FLOAT_EQ(view(kResKnob)->getValue(), 0.7f);
  EXPECT_FLOAT_EQ(view(kFreqKnob)->getValue(), effect.getParameter(kFreq));
  // No note played: the read-outs show 0 and the gauge shows Freq.
  EXPECT_EQ(view(kNoteDisplay)->getValue(), 0.0f);
  EXPECT_EQ(view(kFrequencyDisplay)->getValue(), 0.0f);
  EXPECT_FLOAT_EQ(view(kIndicator)->getValue(), effect.getParameter(kFreq));
}

TEST_F(BravulonEditorTest, TheTypeSwitchSelectsEachFilterType) {
  open();
  for (long position = 0; position < 4; ++position) {
    const CRect& size = view(kTypeSwitch)->getSize();
    editor->getFrame()->onMouseDown(CPoint(size.left + 5, size.top + 15 * position + 7), kLButton);
    EXPECT_NEAR(effect.getParameter(kFilterType), position / 3.0f, 1e-6);
  }
  ASSERT_EQ(RecordingHost::Automations().size(), 3u);  // position 0 was already set
  EXPECT_EQ(RecordingHost::Automations().back().first, kFilterType);
  EXPECT_FLOAT_EQ(RecordingHost::Automations().back().second, 1.0f);
}

TEST_F(BravulonEditorTest, TheGaugeTakesNoMouseSoItCannotSetTheFilterType) {
  open();
  const float type = effect.getParameter(kFilterType);
  editor->getFrame()->onMouseDown(centre(kIndicator), kLButton);
  EXPECT_TRUE(RecordingHost::Automations().empty());
  EXPECT_EQ(effect.getParameter(kFilterType), type);
}

TEST_F(BravulonEditorTest, HostChangesMoveOnlyTheirControlAndIdleAloneDrawsNothing) {
  open();
  CFrame* frame = editor->getFrame();
  const unsigned long drawn = frame->getDrawCount();
  idle();
  idle();
  EXPECT_EQ(frame->getDrawCount(), drawn);

  effect.setParameter(kNoteAmount, 0.8f);
  EXPECT_NE(view(kNoteAmountKnob)->getValue(), 0.8f);  // not before idle
  auto* platform = RecordingPlatform::Last();
  platform->flushed.clear();
  idle();
  EXPECT_FLOAT_EQ(view(kNoteAmountKnob)->getValue(), 0.8f);
  EXPECT_EQ(frame->getDrawCount(), drawn + 2);  // the background under the knob, the knob
  ASSERT_EQ(platform->flushed.size(), 1u);
  EXPECT_EQ(platform->flushed[0], view(kNoteAmountKnob)->getSize());
}

TEST_F(BravulonEditorTest, PostedValuesReachTheReadOutsAtIdle) {
  open();
  effect.setParameter(kFreq, 0.25f);
  editor->PostDisplayValues(-0.5f, 0.25f, 127, 100, 12345);
  idle();
  EXPECT_EQ(view(kLeftMeter)->getValue(), -0.5f);  // the raw sample, not its magnitude
  EXPECT_EQ(view(kRightMeter)->getValue(), 0.25f);
  EXPECT_EQ(view(kNoteDisplay)->getValue(), 99.0f);  // two digits hold 99 at most
  EXPECT_EQ(view(kVelocityDisplay)->getValue(), 100.0f);
  EXPECT_EQ(view(kFrequencyDisplay)->getValue(), 9999.0f);
  EXPECT_FLOAT_EQ(view(kIndicator)->getValue(), 1.25f);  // Freq + note / 127
}

TEST_F(BravulonEditorTest, KnobsAndButtonsAutomateTheirParameter) {
  open();
  CFrame* frame = editor->getFrame();
  auto& recorder = mouse();
  // Linear knobs: 60 pixels up from the Freq knob's centre.
  const CPoint start = centre(kFreqKnob);
  recorder.script({{kLButton, CPoint(start.h, start.v - 30)}, {kLButton, CPoint(start.h, start.v - 60)}});
  const float before = effect.getParameter(kFreq);
  frame->onMouseDown(start, kLButton);
  ASSERT_FALSE(RecordingHost::Automations().empty());
  EXPECT_EQ(RecordingHost::Automations().back().first, kFreq);
  EXPECT_NEAR(effect.getParameter(kFreq), before + 60.0f / 200.0f, 1e-4);
  // Until the effect posts the frequency it tracks, the read-out takes the straight line
  // between the ends of the range.
  EXPECT_FLOAT_EQ(BravulonEditor::ImmediateFrequency(0.5f), 1950.0f);

  RecordingHost::Clear();
  frame->onMouseDown(centre(kHangButton), kLButton);
  ASSERT_EQ(RecordingHost::Automations().size(), 1u);
  EXPECT_EQ(RecordingHost::Automations()[0], std::make_pair(VstInt32{kHangOnOff}, 1.0f));
}

TEST_F(BravulonEditorTest, ClosingWhileTheAudioThreadSetsParametersTouchesNoFreedControl) {
  std::atomic<bool> running{true};
  std::thread audio([&] {
    std::vector<float> left(64), right(64), outLeft(64), outRight(64);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    for (int i = 0; running; ++i) {
      effect.setParameter(i % 6, (i % 100) / 100.0f);
      effect.processReplacing(inputs, outputs, 64);
    }
  });
  for (int i = 0; i < 200; ++i) {
    open();
    idle();
    close();
    idle();  // closed: nothing to update
  }
  running = false;
  audio.join();
  EXPECT_EQ(editor->getFrame(), nullptr);
}

}  // namespace
}  // namespace bravulon

// Brindleflux's editor against its effect, headless: selector groups and the source
// interlock (clicks and host values), lamps acting on release, the oscillator frequency knob
// with and without tempo sync, and wave-file paths from the field and the file dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/editor/testing/headless_editor_test.h"
#include "plugins/brindleflux/brindleflux_editor.h"
#include "plugins/brindleflux/brindleflux_effect.h"

namespace brindleflux {
namespace {

using editortest::RecordingHost;
using Automation = std::pair<VstInt32, float>;

// The views in the order the editor adds them.
enum View : long {
  kModInput = 4,
  kModOscillator = 5,
  kModWave = 6,
  kCarInput = 7,
  kCarOscillator = 8,
  kCarWave = 9,
  kOscSine = 16,
  kNiceLamp = 20,
  kNiceButton = 21,
  kLoadButton = 28,
  kTriggerButton = 29,
  kTempoSyncLamp = 50,
  kTempoSyncButton = 51,
  kOscKnob = 58,
  kPathField = 61,
  kFrequencyDisplay = 62,
};
enum { kModType = 4, kModSource = 5, kCarSource = 6, kOscFreq = 16, kOscType = 17, kTempoSync = 20 };

class BrindlefluxEditorTest : public editortest::HeadlessEditorTest<BrindlefluxEffect, BrindlefluxEditor> {
 protected:
  BrindlefluxEditorTest() {
    editor->showMessage = [this](const std::string& text) { messages.push_back(text); };
  }
  void sources(float mod, float car) {
    effect.setParameter(kModSource, mod);
    effect.setParameter(kCarSource, car);
  }
  std::vector<Automation>& sent() { return RecordingHost::Automations(); }
  std::vector<std::string> messages;
};

TEST_F(BrindlefluxEditorTest, SourceGroupsNeverShareTheWaveFileOrTheOscillator) {
  sources(1.0f, 0.0f);  // modulator: input; carrier: wave file
  open();
  struct Step {
    View clicked;
    Automation sends;
    int modState, carState;
  };
  for (const Step& s : {
           Step{kModWave, {kModSource, 1.0f}, 2, 0},        // the carrier has it: refused
           Step{kModOscillator, {kModSource, 0.5f}, 1, 0},  // free: taken
           Step{kCarOscillator, {kCarSource, 0.0f}, 1, 0},  // the modulator has it
           Step{kCarInput, {kCarSource, 1.0f}, 1, 2},
           Step{kModInput, {kModSource, 1.0f}, 2, 2},  // both may take the input
           Step{kModInput, {kModSource, 1.0f}, 2, 2},  // the selected one stays selected
       }) {
    RecordingHost::Clear();
    click(s.clicked);
    EXPECT_EQ(sent(), std::vector<Automation>{s.sends}) << s.clicked;
    EXPECT_EQ(editor->groupState(kModSource), s.modState) << s.clicked;
    EXPECT_EQ(editor->groupState(kCarSource), s.carState) << s.clicked;
    EXPECT_EQ(view(s.clicked)->getValue(), s.clicked == kModWave || s.clicked == kCarOscillator ? 0.0f : 1.0f);
  }
  int on = 0;
  for (long v = kModInput; v <= kModWave; ++v) on += view(v)->getValue() > 0.5f;
  EXPECT_EQ(on, 1);
}

TEST_F(BrindlefluxEditorTest, HostValuesRespectTheInterlockToo) {
  sources(1.0f, 0.5f);  // modulator: input; carrier: oscillator
  open();
  effect.setParameter(kModSource, 0.5f);  // asks for the carrier's oscillator
  idle();
  EXPECT_EQ(editor->groupState(kModSource), 2);
  EXPECT_EQ(view(kModInput)->getValue(), 1.0f);
  EXPECT_EQ(view(kModOscillator)->getValue(), 0.0f);
  effect.setParameter(kModSource, 0.2f);  // the wave file is free
  idle();
  EXPECT_EQ(editor->groupState(kModSource), 0);
  EXPECT_EQ(view(kModWave)->getValue(), 1.0f);
}

TEST_F(BrindlefluxEditorTest, OscillatorShapesByThresholdAndTheValuesTheirButtonsSend) {
  for (const auto& [value, state] :
       {std::pair{0.24f, 0}, std::pair{0.25f, 1}, std::pair{0.74f, 2}, std::pair{0.75f, 3}}) {
    EXPECT_EQ(BrindlefluxEditor::OscTypeState(value), state) << value;
  }
  EXPECT_EQ(BrindlefluxEditor::ThreeWayState(0.33f), 1);  // the threshold is 0.33000001
  EXPECT_EQ(BrindlefluxEditor::ThreeWayState(0.32999f), 0);
  EXPECT_EQ(BrindlefluxEditor::ThreeWayState(0.6599f), 1);
  EXPECT_EQ(BrindlefluxEditor::ThreeWayState(0.66f), 2);
  effect.setParameter(kOscType, 0.0f);
  open();
  const float expected[] = {0.0f, 0.25f, 0.5f, 1.0f};
  for (long shape : {3, 1, 2, 0}) {
    RecordingHost::Clear();
    click(kOscSine + shape);
    EXPECT_EQ(sent(), (std::vector<Automation>{{kOscType, expected[shape]}}));
    EXPECT_EQ(editor->groupState(kOscType), shape);
  }
}

TEST_F(BrindlefluxEditorTest, LampsToggleOnReleaseFromTheLampsValue) {
  effect.setParameter(7, 0.3f);
  open();
  RecordingHost::Clear();
  // A press alone (the button still down) sends nothing.
  view(kNiceButton)->setValue(1.0f);
  editor->valueChanged(&mouse(), view(kNiceButton));
  EXPECT_TRUE(sent().empty());
  click(kNiceButton);  // press and release
  EXPECT_EQ(sent(), (std::vector<Automation>{{7, 0.7f}}));
  idle();
  EXPECT_FLOAT_EQ(view(kNiceLamp)->getValue(), 0.7f);
  RecordingHost::Clear();
  click(kTriggerButton);
  EXPECT_EQ(sent(), (std::vector<Automation>{{14, 1.0f}}));
}

TEST_F(BrindlefluxEditorTest, TheFrequencyKnobFollowsItsCurveAndTempoSyncKeepsTheFreeValue) {
  EXPECT_FLOAT_EQ(BrindlefluxEditor::FreeFrequencyOfKnob(0.9f), 0.5f);
  EXPECT_FLOAT_EQ(BrindlefluxEditor::FreeFrequencyOfKnob(0.99f), 1.0f);
  EXPECT_FLOAT_EQ(BrindlefluxEditor::FreeFrequencyOfKnob(1.0f), 1.0f);
  EXPECT_NEAR(BrindlefluxEditor::KnobOfFreeFrequency(0.5f), 0.9f, 1e-6f);
  effect.setParameter(kTempoSync, 0.0f);
  effect.setParameter(kOscFreq, 0.5f);
  open();
  // Opening sends the frequency back as it is, which puts the knob on its curve.
  EXPECT_EQ(sent(), (std::vector<Automation>{{kOscFreq, 0.5f}}));
  EXPECT_NEAR(view(kOscKnob)->getValue(), 0.9f, 1e-6f);
  effect.setParameter(kOscFreq, 0.2f);
  idle();
  view(kOscKnob)->setValue(0.9f);
  editor->valueChanged(&mouse(), view(kOscKnob));
  EXPECT_EQ(sent().back().first, kOscFreq);
  EXPECT_NEAR(sent().back().second, 0.5f, 1e-5f);
  idle();
  EXPECT_EQ(static_cast<CParamDisplay*>(view(kFrequencyDisplay))->text(), "1000.0 Hz");

  click(kTempoSyncButton);  // sync on: the knob's own value is the note value
  EXPECT_EQ(sent().back(), (Automation{kOscFreq, 0.9f}));
  idle();
  view(kOscKnob)->setValue(0.3f);
  editor->valueChanged(&mouse(), view(kOscKnob));
  EXPECT_EQ(sent().back(), (Automation{kOscFreq, 0.3f}));
  click(kTempoSyncButton);  // off again: the frequency saved when it went on
  EXPECT_NEAR(effect.getParameter(kOscFreq), 0.5f, 1e-5f);
  idle();
  EXPECT_EQ(static_cast<CParamDisplay*>(view(kFrequencyDisplay))->text(), "1000.0 Hz");

  // The host switching sync changes the text, not the value nor the knob.
  const float knob = view(kOscKnob)->getValue();
  effect.setParameter(kTempoSync, 1.0f);
  idle();
  EXPECT_EQ(view(kOscKnob)->getValue(), knob);
  EXPECT_NE(static_cast<CParamDisplay*>(view(kFrequencyDisplay))->text(), "1000.0 Hz");
  EXPECT_NEAR(view(kFrequencyDisplay)->getValue(), 0.5f, 1e-5f);
}

// The knob held at its top: the effect's echo puts the knob a little below the top (0.99),
// and every pass of the drag loop finds it moved again; only a new value reaches the host.
TEST_F(BrindlefluxEditorTest, AFrequencyKnobHeldAtItsTopSendsEachValueOnce) {
  effect.setParameter(kTempoSync, 0.0f);
  effect.setParameter(kOscFreq, 0.2f);
  open();
  RecordingHost::Clear();
  const CRect& knob = view(kOscKnob)->getSize();
  const CPoint high(knob.left + 5, knob.top - 400);
  std::vector<editortest::MouseStep> drag(60, {kLButton, high});
  mouse().script(drag);
  click(kOscKnob);
  std::vector<float> values;
  for (const Automation& a : sent())
    if (a.first == kOscFreq) values.push_back(a.second);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back(), 1.0f);
  for (std::size_t i = 1; i < values.size(); ++i) EXPECT_NE(values[i], values[i - 1]) << "automation " << i;
}

// A stand-in for the desktop's file dialog on PATH, answering with one chosen path.
class FakeDialog {
 public:
  explicit FakeDialog(const std::string& answer) {
    char pattern[] = "/tmp/brindleflux-dialog-XXXXXX";
    folder_ = mkdtemp(pattern);
    const std::string script = folder_ + "/zenity";
    std::ofstream(script) << "#!/bin/sh\necho '" << answer << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    oldPath_ = std::getenv("PATH");
    setenv("PATH", (folder_ + ":" + oldPath_).c_str(), 1);
  }
  ~FakeDialog() {
    setenv("PATH", oldPath_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }

 private:
  std::string folder_;
  std::string oldPath_;
};

TEST_F(BrindlefluxEditorTest, APathLongerThanTheProgramHoldsIsRefusedAndTheOldOneStays) {
  open();
  RecordingHost::Clear();
  const std::string before = effect.GetWaveFileName();
  const std::string longPath = "/home/user/" + std::string(80, 'w') + ".wav";
  {
    FakeDialog dialog(longPath);
    click(kLoadButton);
  }
  EXPECT_EQ(effect.GetWaveFileName(), before);
  EXPECT_EQ(editor->shownPath(), before);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("63"), std::string::npos);
  EXPECT_TRUE(sent().empty());  // no reload

  // Typed into the field: the same.
  auto* field = static_cast<CTextEdit*>(view(kPathField));
  field->setText(longPath.c_str());
  editor->valueChanged(&mouse(), field);
  EXPECT_EQ(editor->shownPath(), before);
  EXPECT_EQ(messages.size(), 2u);

  // One that fits is taken and reloaded (a missing file: the program keeps its name).
  {
    FakeDialog dialog("/tmp/short.wav");
    click(kLoadButton);
  }
  EXPECT_EQ(std::string(effect.GetWaveFileName()), "/tmp/short.wav");
  EXPECT_EQ(editor->shownPath(), "/tmp/short.wav");
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(BrindlefluxEditorTest, ClosedEditorsIgnoreChangesAndReopenFromTheEffect) {
  open();
  close();
  effect.setParameter(kModType, 1.0f);
  idle();
  EXPECT_EQ(editor->getFrame(), nullptr);
  open();
  EXPECT_EQ(editor->groupState(kModType), 2);
}

}  // namespace
}  // namespace brindleflux

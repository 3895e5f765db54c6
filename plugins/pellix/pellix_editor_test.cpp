// Pellix's editor against its effect, headless: the unit being edited and the real
// parameters its controls send, menus, randomise, the display's drag and trace, the about
// overlay, and closing the editor while another thread keeps setting parameters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plugins/support/common/help_page.h"

#include "platform/editor/testing/headless_editor_test.h"
#include "plugins/pellix/pellix_editor.h"
#include "plugins/pellix/pellix_effect.h"

namespace pellix {
namespace {

using editortest::RecordingHost;
using editortest::RecordingPlatform;
using Automation = std::pair<VstInt32, float>;

// The views in the order the editor adds them.
enum View : long {
  kXRateKnob = 0,
  kXDepthKnob = 3,
  kLevel1 = 14,
  kLevel2 = 15,
  kUnitSwitch = 18,
  kWetDry = 19,
  kFxMenu = 32,
  kCycleMenu = 33,
  kDisplay = 34,
  kSeries1 = 35,
  kRandomise = 39,
  kAboutToggle = 40,
  kAboutOverlay = 41,
  kXfade = 42,
};

class PellixEditorTest : public editortest::HeadlessEditorTest<PellixPlugin, PellixEditor> {
 protected:
  // Sets a control's value as a drag would and tells the editor.
  void turn(View which, float value) {
    view(which)->setValue(value);
    editor->valueChanged(&mouse(), view(which));
  }
  void choose(View which, long index) {
    RecordingPlatform::Last()->menuAnswer = index;
    click(which);
  }
  void process(int blocks) {
    std::vector<float> left(256, 0.2f), right(256, 0.2f), outL(256), outR(256);
    float* in[] = {left.data(), right.data()};
    float* out[] = {outL.data(), outR.data()};
    for (int i = 0; i < blocks; ++i) effect.processReplacing(in, out, 256);
  }
  bool automated(Automation wanted) {
    for (const Automation& a : RecordingHost::Automations())
      if (a.first == wanted.first && std::abs(a.second - wanted.second) < 1e-4f) return true;
    return false;
  }
};

TEST_F(PellixEditorTest, OpensOnTheEffectsUnitAndSendsThatUnitsParameters) {
  EXPECT_EQ(size().right, 435);
  EXPECT_EQ(size().bottom, 323);
  effect.setParameter(77, 0.67f);  // the third unit
  open();
  EXPECT_EQ(editor->editUnit(), 2);
  EXPECT_EQ(view(kXRateKnob)->getTag(), 78);
  turn(kXDepthKnob, 0.7f);
  EXPECT_EQ(RecordingHost::Automations(), (std::vector<Automation>{{79, 0.7f}, {14, 0.7f}}));
  EXPECT_FLOAT_EQ(effect.getParameter(14), 0.7f);

  RecordingHost::Clear();
  turn(kLevel2, 0.3f);  // levels are per unit, whatever unit is shown
  EXPECT_EQ(RecordingHost::Automations(), (std::vector<Automation>{{85, 0.3f}, {53, 0.3f}}));
}

TEST_F(PellixEditorTest, TheUnitSwitchShowsAnotherUnitsValues) {
  effect.setParameter(12 + 3, 0.9f);  // "X-depth 4"
  effect.setParameter(69, 5.0f);      // "FX 4"
  open();
  turn(kUnitSwitch, 1.0f);
  EXPECT_TRUE(automated({77, 1.0f}));
  idle();
  EXPECT_EQ(editor->editUnit(), 3);
  EXPECT_FLOAT_EQ(view(kXDepthKnob)->getValue(), 0.9f);
  EXPECT_EQ(static_cast<COptionMenu*>(view(kFxMenu))->getCurrent(), 5);
  EXPECT_EQ(PellixEditor::UnitColor(3), (CColor{0, 0, 127, 255}));
  for (const auto& [value, unit] : {std::pair{0.0f, 0}, std::pair{0.3333f, 1}, std::pair{0.6666f, 2},
                                    std::pair{0.9999f, 3}, std::pair{7.0f, 3}, std::pair{-1.0f, 0}}) {
    EXPECT_EQ(PellixEditor::UnitOfSelection(value), unit) << value;
  }
}

TEST_F(PellixEditorTest, MenusSendTheirIndexToTheChannelAndTheUnitsParameter) {
  effect.setParameter(77, 0.34f);  // the second unit
  open();
  EXPECT_EQ(editor->editUnit(), 1);
  for (View menu : {kFxMenu, kCycleMenu})
    EXPECT_EQ(static_cast<COptionMenu*>(view(menu))->getShadowColor(), (CColor{126, 132, 132, 255}));
  choose(kFxMenu, 13);  // "volume"
  EXPECT_EQ(RecordingHost::Automations(), (std::vector<Automation>{{100, 13.0f}, {67, 13.0f}}));
  RecordingHost::Clear();
  choose(kCycleMenu, 17);  // "256"
  EXPECT_EQ(RecordingHost::Automations(), (std::vector<Automation>{{101, 17.0f}, {70, 17.0f}}));
  // A type the menu does not list leaves it showing what it showed.
  static_cast<COptionMenu*>(view(kFxMenu))->setCurrent(4);
  effect.setParameter(100, 16.0f);
  idle();
  EXPECT_EQ(static_cast<COptionMenu*>(view(kFxMenu))->getCurrent(), 4);
}

TEST_F(PellixEditorTest, RandomiseSendsOneAndTheEffectsEchoResetsTheButtonAtOnce) {
  open();
  click(kRandomise);
  EXPECT_EQ(RecordingHost::Automations().front(), (Automation{102, 1.0f}));
  EXPECT_EQ(view(kRandomise)->getValue(), 0.0f);
}

// Shift copies the previous unit, Alt randomises with the FX type: in both the button is back
// at 0 before its value is sent, so the effect does not randomise the unit once more.
TEST_F(PellixEditorTest, AShiftOrAltClickOnRandomiseEndsWithZeroSent) {
  const std::vector<std::pair<int, float>> unit1 = {{12, 0.3f}, {24, 0.45f}, {36, 0.55f}, {0, 0.21f}, {60, 0.7f}};
  for (const long modifier : {kShift, kAlt}) {
    SCOPED_TRACE(modifier == kShift ? "Shift" : "Alt");
    effect.setParameter(77, 0.0f);
    for (const auto& [index, value] : unit1) effect.setParameter(index, value);
    effect.setParameter(77, 0.34f);  // the second unit, whose previous unit is the first
    open();
    RecordingHost::Clear();
    const CRect& area = view(kRandomise)->getSize();
    mouse().script({{kLButton | modifier, CPoint(area.left + 5, area.top + 5)}});
    click(kRandomise);
    float lastRandomise = -1.0f;
    for (const Automation& a : RecordingHost::Automations())
      if (a.first == 102) lastRandomise = a.second;
    EXPECT_EQ(lastRandomise, 0.0f);
    EXPECT_EQ(view(kRandomise)->getValue(), 0.0f);
    if (modifier == kShift) {
      for (const auto& [index, value] : unit1) EXPECT_FLOAT_EQ(effect.getParameter(index + 1), value) << index + 1;
    }
    close();
  }
}

TEST_F(PellixEditorTest, ALeftDragInTheDisplayMovesTheSelectedUnitsOffsets) {
  open();
  process(40);  // the units move: the display redraws and so reports the drag
  idle();
  RecordingHost::Clear();
  // Each pass reads the buttons twice: the drag loop and the editor.
  mouse().script({{kLButton, CPoint(173, 106)}, {kLButton, CPoint(173, 106)}});
  editor->getFrame()->onMouseDown(CPoint(173, 106), kLButton);
  EXPECT_TRUE(automated({0, 0.5f})) << "X-offset 1";
  EXPECT_TRUE(automated({4, 0.5f})) << "Y-offset 1";
  EXPECT_FLOAT_EQ(effect.getParameter(88), 0.5f);

  RecordingHost::Clear();
  process(2);
  idle();
  mouse().script({{kLButton, CPoint(10, 300)}, {kLButton, CPoint(10, 300)}});
  editor->getFrame()->onMouseDown(CPoint(20, 190), kLButton);
  EXPECT_TRUE(automated({0, 0.0f}));
  EXPECT_TRUE(automated({4, 0.0f}));
}

TEST_F(PellixEditorTest, TracePointsFromProcessingReachTheDisplay) {
  open();
  effect.setParameter(74, 5.0f);
  effect.setParameter(75, 30.0f);
  idle();
  EXPECT_EQ(editor->positionView()->trace(5), 30);
  process(200);  // the effect's own trace points
  idle();
  EXPECT_NE(editor->positionView()->trace(0), 64);
}

TEST_F(PellixEditorTest, WithTheAboutPictureShownTheDisplayRestsAndMovesNothing) {
  open();
  click(kAboutToggle);
  EXPECT_TRUE(editor->aboutShown());
  EXPECT_EQ(view(kAboutOverlay)->getValue(), 1.0f);
  process(40);
  idle();
  EXPECT_FALSE(view(kDisplay)->isDirty());
  RecordingHost::Clear();
  mouse().script({{kLButton, CPoint(173, 106)}, {kLButton, CPoint(173, 106)}});
  editor->getFrame()->onMouseDown(CPoint(173, 106), kLButton);
  EXPECT_FALSE(automated({0, 0.5f}));
  click(kAboutToggle);
  EXPECT_FALSE(editor->aboutShown());
  EXPECT_EQ(view(kAboutOverlay)->getValue(), 0.0f);
}

// The about picture's click opens the plug-in's page in our help with xdg-open (here a
// stand-in on PATH that notes what it was asked to open); without the page nothing starts.
TEST_F(PellixEditorTest, AClickOnTheAboutPictureOpensThePluginsHelpPage) {
  namespace fs = std::filesystem;
  const fs::path page = plugincommon::HelpPagePath("pellix.html");
  ASSERT_FALSE(page.empty());
  char pattern[] = "/tmp/pellix-opener-XXXXXX";
  const fs::path bin = mkdtemp(pattern);
  const fs::path log = bin / "opened";
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$@\" >> '" << log.string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string path = std::getenv("PATH");
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  auto clickAboutPicture = [&] { editor->getFrame()->onMouseDown(CPoint(173, 106), kLButton); };

  open();
  click(kAboutToggle);
  fs::remove(page);
  clickAboutPicture();  // no page: nothing runs

  fs::create_directories(page.parent_path());
  std::ofstream(page) << "<html></html>";
  clickAboutPicture();
  // The opener runs apart, and its shell makes the file before it writes the line.
  auto written = [&] {
    std::ifstream file(log);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && (written().empty() || written().back() != '\n')) usleep(10000);
  std::vector<std::string> opened;
  std::istringstream lines(written());
  for (std::string line; std::getline(lines, line);) opened.push_back(line);
  EXPECT_EQ(opened, std::vector<std::string>{page.string()});  // once, and only with the page

  setenv("PATH", path.c_str(), 1);
  fs::remove(page);
  fs::remove_all(bin);
}

TEST_F(PellixEditorTest, ClosedEditorsIgnoreChangesAndLowTagsAreIgnored) {
  open();
  RecordingHost::Clear();
  CControl* knob = view(kXRateKnob);
  const long tag = knob->getTag();
  knob->setTag(40);
  editor->valueChanged(&mouse(), knob);
  knob->setTag(tag);
  EXPECT_TRUE(RecordingHost::Automations().empty());
  close();
  effect.setParameter(78, 0.1f);
  effect.setParameter(74, 3.0f);
  idle();
  EXPECT_EQ(editor->getFrame(), nullptr);
  EXPECT_EQ(editor->positionView(), nullptr);
  open();
  EXPECT_FLOAT_EQ(view(kXRateKnob)->getValue(), 0.1f);  // read afresh on open
}

// The audio thread and hosts set parameters whenever they like; the editor opens, idles and
// closes meanwhile. Under AddressSanitizer this shows any control touched after its frame died.
TEST_F(PellixEditorTest, ClosingWhileAnotherThreadSetsParametersIsSafe) {
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<float> left(64, 0.1f), right(64, 0.1f), outL(64), outR(64);
    float* in[] = {left.data(), right.data()};
    float* out[] = {outL.data(), outR.data()};
    unsigned step = 0;
    while (!stop.load()) {
      ++step;
      effect.setParameter(static_cast<VstInt32>(73 + step % 80), (step % 7) / 7.0f);
      effect.setParameter(74, static_cast<float>(step % 400));
      effect.setParameter(75, static_cast<float>(step % 50));
      if (step % 16 == 0) effect.processReplacing(in, out, 64);
    }
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int cycles = 0;
  while (std::chrono::steady_clock::now() < end) {
    open();
    idle();
    close();
    ++cycles;
  }
  stop = true;
  audio.join();
  EXPECT_GT(cycles, 0);
}

}  // namespace
}  // namespace pellix

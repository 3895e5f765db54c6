// The plug-in editors as a host sees them on a real X server (run under xvfb-run): each opens
// as a child of the host's window with the size it reports, draws, follows parameter changes
// by redrawing only the controls concerned, turns a mouse drag into automation, and opens and
// closes without leaving windows, connections or descriptors behind. Screenshots go to
// <build>/screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/editor/testing/x_test_host.h"
#include "platform/vst/harness/plugin_harness.h"
#include "plugins/support/testing/plugin_path.h"

namespace {

using editortest::XTestHost;
using vocilex::vsttest::PluginHarness;

struct Drag {
  VstInt32 index;  // the parameter the dragged control sets
  CPoint from;     // where the drag starts, with the parameter at startValue
  CPoint to;
  float startValue;
  int direction;         // +1: the value must rise, -1: fall
  VstInt32 mirror = -1;  // an editor-channel index that each change also automates
};

// A click on a control that automates index with value; index -1: none tested.
struct Click {
  VstInt32 index = -1;
  CPoint where;
  float value = 0.0f;
};

struct EditorCase {
  const char* plugin;
  VstInt32 program;  // shown in the screenshot
  long width;
  long height;
  VstInt32 changedIndex;  // a parameter the test changes through setParameter
  float changedValue;
  CRect changedArea;  // where its controls are: nothing outside may change
  Drag drag;
  Click click = {};
  int playedBlocks = 0;  // voice played before the screenshot (moving displays)
};

const EditorCase kEditors[] = {
    {"Bravulon", 0, 255, 216, 2, 0.9f, CRect(102, 115, 152, 165), {1, {53, 160}, {53, 100}, 0.25f, +1}},
    {"Lurvane", 0, 300, 250, 5, 0.9f, CRect(125, 20, 150, 206), {3, {37, 169}, {37, 60}, 0.0f, +1}},
    {"Ferrolune", 2, 193, 271, 3, 0.95f, CRect(112, 10, 142, 198), {0, {26, 16}, {26, 120}, 1.0f, -1}},
    // The first level slider; the series button between units 1 and 2.
    {"Pellix",
     0,
     435,
     323,
     52,
     0.2f,
     CRect(27, 253, 40, 316),
     {52, {33, 298}, {33, 258}, 0.25f, +1, 84},
     {56, {46, 237}, 1.0f},
     60},
    // The modulator level slider; the wave envelope lamp's button.
    {"Brindleflux",
     0,
     467,
     400,
     0,
     0.9f,
     CRect(428, 125, 454, 256),
     {1, {361, 220}, {361, 150}, 0.25f, +1},
     {9, {236, 133}, 1.0f}},
    // Its own window: the cutoff slider; the mode switch.
    {"TarnwickEditor",
     0,
     500,
     330,
     2,
     0.2f,
     CRect(165, 180, 180, 312),
     {0, {35, 260}, {35, 195}, 0.2f, +1},
     {7, {119, 222}, 1.0f}},
};

void PrintTo(const EditorCase& editor, std::ostream* out) { *out << editor.plugin; }

std::string ScreenshotPath(const std::string& name) {
  const std::string folder = VOCILEX_BINARY_DIR "/screenshots";
  std::filesystem::create_directories(folder);
  return folder + "/" + name + ".png";
}

class EditorWindow : public testing::TestWithParam<EditorCase> {
 protected:
  EditorWindow() : plugin(plugintest::PluginPath(GetParam().plugin)) {}

  void SetUp() override {
    ASSERT_TRUE(plugin.isLoaded()) << plugin.error();
    ASSERT_TRUE(host.ok()) << "no X server: run under xvfb-run";
    plugin.start();
    ASSERT_TRUE(plugin.effect()->flags & effFlagsHasEditor);
  }

  ERect rect() {
    ERect* rect = nullptr;
    EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
    return rect != nullptr ? *rect : ERect{};
  }
  Window openEditor() {
    EXPECT_NE(plugin.dispatch(effEditOpen, 0, 0, host.parentHandle()), 0);
    const auto children = host.children();
    EXPECT_EQ(children.size(), 1u);
    return children.empty() ? 0 : children.front();
  }
  void idle() { plugin.dispatch(effEditIdle); }

  PluginHarness plugin;
  XTestHost host{520, 420};  // room for the largest editor
};

TEST_P(EditorWindow, OpensAsAChildOfTheHostWindowAndRedrawsWhatAParameterChanges) {
  const EditorCase& editor = GetParam();
  const ERect size = rect();
  EXPECT_EQ(size.right - size.left, editor.width);
  EXPECT_EQ(size.bottom - size.top, editor.height);

  plugin.dispatch(effSetProgram, 0, editor.program);
  for (int i = 0; i < editor.playedBlocks; ++i) {
    plugin.processMono(std::vector<float>(512, 0.3f * std::sin(0.05f * static_cast<float>(i))));
  }
  const Window window = openEditor();
  ASSERT_NE(window, 0u);
  EXPECT_EQ(host.geometry(window), CRect(0, 0, editor.width, editor.height));
  idle();
  cairo_surface_t* before = host.capture(window);
  ASSERT_NE(before, nullptr);
  EXPECT_FALSE(editortest::IsBlank(before));
  EXPECT_TRUE(editortest::WritePng(before, ScreenshotPath(editor.plugin)));

  idle();  // nothing changed: the picture stays
  cairo_surface_t* still = host.capture(window);
  const CRect stillArea = editortest::DifferingArea(before, still);
  EXPECT_TRUE(stillArea.isEmpty()) << stillArea.left << "," << stillArea.top << "," << stillArea.right << ","
                                   << stillArea.bottom;
  editortest::WritePng(still, ScreenshotPath(std::string(editor.plugin) + "-still"));

  plugin.setParameter(editor.changedIndex, editor.changedValue);
  idle();
  cairo_surface_t* after = host.capture(window);
  const CRect changed = editortest::DifferingArea(before, after);
  EXPECT_FALSE(changed.isEmpty());
  EXPECT_EQ(changed.united(editor.changedArea), editor.changedArea)
      << "changed " << changed.left << "," << changed.top << "," << changed.right << "," << changed.bottom;
  editortest::WritePng(after, ScreenshotPath(std::string(editor.plugin) + "-changed"));
  cairo_surface_destroy(before);
  cairo_surface_destroy(still);
  cairo_surface_destroy(after);
  plugin.dispatch(effEditClose);
  EXPECT_TRUE(host.children().empty());
}

TEST_P(EditorWindow, AMouseDragAutomatesTheParameterInTheDraggedDirection) {
  const Drag& drag = GetParam().drag;
  plugin.setParameter(drag.index, drag.startValue);
  const Window window = openEditor();
  ASSERT_NE(window, 0u);
  idle();
  plugin.automations.clear();
  host.drag(window, drag.from, drag.to, [&] { idle(); });
  ASSERT_FALSE(plugin.automations.empty());
  float last = drag.startValue;
  for (const auto& automation : plugin.automations) {
    if (automation.index == drag.index)
      last = automation.value;
    else
      EXPECT_EQ(automation.index, drag.mirror);
  }
  EXPECT_GT((last - drag.startValue) * static_cast<float>(drag.direction), 0.05f) << last;
  EXPECT_FLOAT_EQ(plugin.getParameter(drag.index), last);
  plugin.dispatch(effEditClose);
}

// The editors that have a click case.
std::vector<EditorCase> EditorsWithAClick() {
  std::vector<EditorCase> editors;
  for (const EditorCase& editor : kEditors) {
    if (editor.click.index >= 0) editors.push_back(editor);
  }
  return editors;
}

class EditorClick : public EditorWindow {};

TEST_P(EditorClick, AClickAutomatesItsParameter) {
  const Click& click = GetParam().click;
  const Window window = openEditor();
  ASSERT_NE(window, 0u);
  idle();
  plugin.automations.clear();
  host.click(window, click.where, [&] { idle(); });
  bool seen = false;
  for (const auto& automation : plugin.automations) {
    seen = seen || (automation.index == click.index && automation.value == click.value);
  }
  EXPECT_TRUE(seen);
  EXPECT_FLOAT_EQ(plugin.getParameter(click.index), click.value);
  plugin.dispatch(effEditClose);
}

TEST_P(EditorWindow, OpeningAndClosingAHundredTimesLeavesNothingBehind) {
  // The first open loads what stays loaded for the process (fonts, the X libraries' caches).
  openEditor();
  idle();
  plugin.dispatch(effEditClose);
  const int descriptors = editortest::OpenFileDescriptors();
  const int windows = host.windowsOnServer();
  for (int i = 0; i < 100; ++i) {
    ASSERT_NE(openEditor(), 0u);
    plugin.setParameter(GetParam().changedIndex, (i % 10) / 10.0f);
    idle();
    plugin.dispatch(effEditClose);
    ASSERT_TRUE(host.children().empty()) << "after " << i;
  }
  EXPECT_EQ(editortest::OpenFileDescriptors(), descriptors);
  EXPECT_EQ(host.windowsOnServer(), windows);
}

TEST_P(EditorWindow, RefusesBadParentsAndAMissingServerAndKeepsProcessing) {
  EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, nullptr), 0);
  EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x3fffff)), 0);
  EXPECT_TRUE(host.children().empty());
  idle();  // closed: nothing to do, nothing to fail
  plugin.dispatch(effEditClose);

  const std::string display = std::getenv("DISPLAY");
  for (const char* bad : {"", ":987", "nohost.invalid:0"}) {
    setenv("DISPLAY", bad, 1);
    EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, host.parentHandle()), 0) << bad;
    idle();
  }
  unsetenv("DISPLAY");
  EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, host.parentHandle()), 0);
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(plugin.processMono(std::vector<float>(512, 0.25f)).size(), 512u);
  // And it opens once the server is back.
  EXPECT_NE(openEditor(), 0u);
  plugin.dispatch(effEditClose);
}

// An option menu's list on the server: pressing on Lurvane's FFT size menu, dragging down to
// "2048" and releasing there chooses it.
TEST(LurvaneMenu, PressDragAndReleaseOnAnEntryChoosesIt) {
  PluginHarness plugin(plugintest::PluginPath("Lurvane"));
  ASSERT_TRUE(plugin.isLoaded()) << plugin.error();
  XTestHost host;
  ASSERT_TRUE(host.ok());
  plugin.start();
  plugin.setParameter(1, 0.0f);  // "256"
  ASSERT_NE(plugin.dispatch(effEditOpen, 0, 0, host.parentHandle()), 0);
  const auto children = host.children();
  ASSERT_EQ(children.size(), 1u);
  plugin.dispatch(effEditIdle);
  // The list opens below the menu (bottom at 54), one entry every 20 pixels.
  host.drag(children[0], CPoint(200, 40), CPoint(200, 54 + 3 * 20 + 10), [&] { plugin.dispatch(effEditIdle); });
  ASSERT_FALSE(plugin.automations.empty());
  EXPECT_EQ(plugin.automations.back().index, 1);
  EXPECT_FLOAT_EQ(plugin.automations.back().value, 0.6f);  // entry 3 of 0..5, times 0.2
  EXPECT_EQ(host.children().size(), 1u);                   // the list is gone again
  plugin.dispatch(effEditClose);
}

std::string PluginName(const testing::TestParamInfo<EditorCase>& info) { return info.param.plugin; }

INSTANTIATE_TEST_SUITE_P(Editors, EditorWindow, testing::ValuesIn(kEditors), PluginName);
INSTANTIATE_TEST_SUITE_P(Editors, EditorClick, testing::ValuesIn(EditorsWithAClick()), PluginName);

}  // namespace

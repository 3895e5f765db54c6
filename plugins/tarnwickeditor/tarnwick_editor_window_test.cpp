// TarnwickEditor's own window on a real X server (run under xvfb-run): two editors of the
// plug-in open at once in one process keep their windows and pointers apart, and window
// events that arrive while the editor is busy are all handled afterwards, none twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/editor/testing/x_test_host.h"
#include "platform/vst/harness/plugin_harness.h"
#include "plugins/support/testing/plugin_path.h"

namespace {

using editortest::XTestHost;
using vocilex::vsttest::PluginHarness;

constexpr VstInt32 kCutoff = 0;
constexpr VstInt32 kMode = 7;

class TarnwickWindows : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(first.isLoaded()) << first.error();
    ASSERT_TRUE(second.isLoaded()) << second.error();
    ASSERT_TRUE(hostA.ok()) << "no X server: run under xvfb-run";
    first.start();
    second.start();
  }
  Window open(PluginHarness& plugin, XTestHost& host) {
    EXPECT_NE(plugin.dispatch(effEditOpen, 0, 0, host.parentHandle()), 0);
    const auto children = host.children();
    return children.empty() ? 0 : children.front();
  }
  void idleBoth() {
    first.dispatch(effEditIdle);
    second.dispatch(effEditIdle);
  }

  PluginHarness first{plugintest::PluginPath("TarnwickEditor")};
  PluginHarness second{plugintest::PluginPath("TarnwickEditor")};
  XTestHost hostA{520, 340};
};

TEST_F(TarnwickWindows, TwoEditorsInOneProcessEachServeTheirOwnWindow) {
  XTestHost hostB{520, 340};  // over the first host's window
  ASSERT_TRUE(hostB.ok());
  first.setParameter(kCutoff, 0.2f);
  second.setParameter(kCutoff, 0.2f);
  const Window a = open(first, hostA);
  const Window b = open(second, hostB);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  idleBoth();
  hostB.drag(b, CPoint(35, 260), CPoint(35, 195), [&] { idleBoth(); });
  EXPECT_TRUE(first.automations.empty());
  ASSERT_FALSE(second.automations.empty());
  EXPECT_GT(second.getParameter(kCutoff), 0.5f);
  EXPECT_FLOAT_EQ(first.getParameter(kCutoff), 0.2f);

  // The first one closes; the second keeps working, and the first opens again.
  first.dispatch(effEditClose);
  EXPECT_TRUE(hostA.children().empty());
  second.automations.clear();
  hostB.click(b, CPoint(119, 222), [&] { second.dispatch(effEditIdle); });
  EXPECT_EQ(second.getParameter(kMode), 1.0f);
  EXPECT_FALSE(second.automations.empty());
  ASSERT_NE(open(first, hostA), 0u);
  first.dispatch(effEditClose);
  second.dispatch(effEditClose);
}

TEST_F(TarnwickWindows, EventsThatArriveWhileTheEditorIsBusyAreHandledOnceAfterwards) {
  const Window a = open(first, hostA);
  ASSERT_NE(a, 0u);
  first.dispatch(effEditIdle);
  // Two whole clicks on the mode switch reach the server before the editor's next idle.
  hostA.click(a, CPoint(119, 222), [] {});
  hostA.click(a, CPoint(119, 222), [] {});
  XSync(hostA.display(), False);
  first.automations.clear();
  for (int i = 0; i < 10; ++i) {
    first.dispatch(effEditIdle);
    usleep(20000);  // the events reach the plug-in's own connection meanwhile
  }
  // Each click toggles once (the switch's send and the editor's echo of it).
  ASSERT_EQ(first.automations.size(), 4u);
  EXPECT_EQ(first.automations[0].value, 1.0f);
  EXPECT_EQ(first.automations[2].value, 0.0f);
  EXPECT_EQ(first.getParameter(kMode), 0.0f);
  first.dispatch(effEditClose);
}

}  // namespace

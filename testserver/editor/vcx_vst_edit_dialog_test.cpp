// The editor dialog and the generic panel on a private X server, with fixture plug-ins loaded
// through the real host.
#include "testserver/editor/vcx_vst_edit_dialog.h"

#include <signal.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>

#include <gtest/gtest.h>

#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "audio/vst/vcx_vst_effect.h"
#include "testserver/editor/generic_panel.h"
#include "testserver/testing/xvfb_display.h"

namespace vocilex {
namespace {

std::string Fixture(const char* kind) { return std::string(TSTSRV_FIXTURE_DIR) + "/tstsrv_fixture_" + kind + ".so"; }

// One X server and one application for the whole program: Qt binds to the display once.
class EditorEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    xvfb_ = std::make_unique<testing::XvfbDisplay>();
    ASSERT_FALSE(xvfb_->Name().empty()) << "Xvfb did not start";
    static int argc = 1;
    static char name[] = "vcx_vst_edit_dialog_test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "xcb");
    application_ = std::make_unique<QApplication>(argc, argv);
    LoadResStrings();
  }
  void TearDown() override {
    application_.reset();
    xvfb_.reset();
  }

 private:
  std::unique_ptr<testing::XvfbDisplay> xvfb_;
  std::unique_ptr<QApplication> application_;
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new EditorEnvironment);

xcb_connection_t* X() { return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

std::vector<xcb_window_t> ChildWindows(WId window) {
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(X(), xcb_query_tree(X(), static_cast<xcb_window_t>(window)), nullptr);
  std::vector<xcb_window_t> children;
  if (tree == nullptr) return children;
  const xcb_window_t* first = xcb_query_tree_children(tree);
  children.assign(first, first + xcb_query_tree_children_length(tree));
  free(tree);
  return children;
}

void Settle(int ms = 50) {
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTest::qWait(ms);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Box {
  std::string caption, text;
  unsigned flags;
};

class EditDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxPresenter([this](WindowHandle, const std::string& caption, const std::string& text, unsigned flags) {
      boxes_.push_back(Box{caption, text, flags});
      return mb::kIdOk;
    });
  }
  void TearDown() override {
    host_.UnLoad();
    Settle();
    SetMessageBoxPresenter({});
  }
  VcxVstEditDialog& Dialog() { return *static_cast<VcxVstEditDialog*>(host_.editor.get()); }

  VcxVstEffect host_;
  std::vector<Box> boxes_;
};

TEST_F(EditDialogTest, GenericPanelFeedsThePluginFromUserActionsOnly) {
  ASSERT_EQ(host_.Load(Fixture("panel")), VST_OK);
  ASSERT_TRUE(VcxVstEditDialog::Config(host_, 0));
  GenericPanel* panel = Dialog().Panel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->RowCount(), 3);
  EXPECT_EQ(panel->Edit(0)->text(), QStringLiteral("0.250000"));
  EXPECT_EQ(panel->Slider(0)->value(), 250);
  // Rows 23 pixels apart in a group box at (5, 5); "Ok" below its right end.
  const QWidget* group = panel->Slider(0)->parentWidget();
  const QRect slider = panel->Slider(2)->geometry();
  EXPECT_EQ(slider.size(), QSize(150, 18));
  EXPECT_EQ(panel->Edit(2)->geometry(), QRect(slider.x() - 65, 16 + 2 * 23, 60, 18));
  EXPECT_EQ(group->geometry(), QRect(5, 5, slider.right() + 1 + 5, 21 + 3 * 23));
  EXPECT_EQ(panel->OkButton()->geometry(), QRect(group->width() - 75, group->height() + 10, 80, 22));
  EXPECT_EQ(panel->size(), QSize(group->width() + 9, group->height() + 36));
  EXPECT_NE(host_.GetConfigHwnd(), 0u);
  EXPECT_EQ(host_.GetConfigHwnd(), static_cast<WindowHandle>(Dialog().Window()->winId()));

  // A programmatic move is no user action: nothing reaches the plug-in.
  panel->Slider(1)->setValue(900);
  Settle(150);
  EXPECT_EQ(host_.GetParameter(1), 0.5f);
  EXPECT_FALSE(host_.IsChanged());

  // A step by key sets the parameter and, after the timer, the changed flag.
  panel->Slider(0)->setFocus();
  QTest::keyClick(panel->Slider(0), Qt::Key_End);
  EXPECT_EQ(host_.GetParameter(0), 1.0f);
  EXPECT_EQ(panel->Edit(0)->text(), QStringLiteral("1.000000"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return host_.IsChanged(); }, 10000));

  // Typing sets the parameter, clamped, without a changed mark; the text stays as typed.
  host_.changed = false;
  panel->Edit(2)->setFocus();
  panel->Edit(2)->selectAll();
  QTest::keyClicks(panel->Edit(2), QStringLiteral("1.5"));
  EXPECT_EQ(host_.GetParameter(2), 1.0f);
  EXPECT_EQ(panel->Slider(2)->value(), 1000);
  EXPECT_EQ(panel->Edit(2)->text(), QStringLiteral("1.5"));
  Settle(150);
  EXPECT_FALSE(host_.IsChanged());

  // The edit limits typing to 8 characters, not the value shown at start.
  panel->Edit(2)->selectAll();
  QTest::keyClicks(panel->Edit(2), QStringLiteral("0.1234567"));
  EXPECT_EQ(panel->Edit(2)->text(), QStringLiteral("0.123456"));
  QTest::mouseClick(panel->OkButton(), Qt::LeftButton);
  Settle();
  host_.SetParameter(1, 1e30f);
  ASSERT_TRUE(VcxVstEditDialog::Config(host_, 0));
  panel = Dialog().Panel();
  EXPECT_EQ(panel->Edit(1)->text(), QStringLiteral("1000000015047466219876688855040.000000"));

  // Escape closes nothing; "Ok" closes the dialog and destroys its window.
  QTest::keyClick(panel->Edit(2), Qt::Key_Escape);
  Settle();
  EXPECT_NE(host_.GetConfigHwnd(), 0u);
  QTest::mouseClick(panel->OkButton(), Qt::LeftButton);
  Settle();
  EXPECT_EQ(host_.GetConfigHwnd(), 0u);
  EXPECT_EQ(Dialog().Window(), nullptr);
}

TEST_F(EditDialogTest, PluginEditorIsAnX11ChildOfTheDialogAndClosesBeforeItsWindowGoes) {
  ASSERT_EQ(host_.Load(Fixture("editor")), VST_OK);
  QWidget clientWindow;  // the client's window
  clientWindow.show();
  ASSERT_TRUE(VcxVstEditDialog::Config(host_, static_cast<WindowHandle>(clientWindow.winId())));
  EXPECT_EQ(Dialog().Panel(), nullptr);
  EXPECT_TRUE(host_.editorOpen);
  QWidget* container = Dialog().Window()->findChild<QWidget*>(QStringLiteral("PluginEditorContainer"));
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->size(), QSize(240, 120));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ChildWindows(container->winId()).size() == 1; }, 10000));

  // The dialog sits directly behind the client's window.
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(X(), xcb_query_tree(X(), xcb_setup_roots_iterator(xcb_get_setup(X())).data->root), nullptr);
  ASSERT_NE(tree, nullptr);
  const xcb_window_t* stack = xcb_query_tree_children(tree);  // bottom to top
  const std::vector<xcb_window_t> order(stack, stack + xcb_query_tree_children_length(tree));
  free(tree);
  const auto dialogAt = std::find(order.begin(), order.end(), Dialog().Window()->winId());
  ASSERT_NE(dialogAt, order.end());
  ASSERT_NE(dialogAt + 1, order.end());
  EXPECT_EQ(*(dialogAt + 1), clientWindow.winId());

  // The editor reports a click as automation: the timer turns it into the changed flag.
  host_.automated = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return host_.IsChanged(); }, 10000));

  const WId containerId = container->winId();
  Dialog().Close();
  EXPECT_FALSE(host_.editorOpen);
  Settle();
  EXPECT_EQ(host_.GetConfigHwnd(), 0u);
  // The plug-in destroyed its window while the container was still there.
  EXPECT_TRUE(ChildWindows(containerId).empty());
}

TEST_F(EditDialogTest, APluginWithoutParametersShowsAWarningAndNoWindow) {
  ASSERT_EQ(host_.Load(Fixture("no_params")), VST_OK);
  EXPECT_FALSE(VcxVstEditDialog::Config(host_, 0));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Effect has no configurable parameters.");
  EXPECT_EQ(boxes_[0].flags & 0xF0, mb::kIconWarning);
  EXPECT_EQ(host_.GetConfigHwnd(), 0u);
}

TEST_F(EditDialogTest, TheNextDialogOpensWhereTheUserLeftTheLastOne) {
  ASSERT_EQ(host_.Load(Fixture("panel")), VST_OK);
  VcxVstEditDialog::SetLastPosition(QPoint(0, 0));
  ASSERT_TRUE(VcxVstEditDialog::Config(host_, 0));
  QWidget* window = Dialog().Window();
  Settle();
  // The first one has its centre at a quarter of the screen.
  const QPoint centre = window->frameGeometry().center();
  EXPECT_NEAR(centre.x(), 1280 / 4, 2);
  EXPECT_NEAR(centre.y(), 800 / 4, 2);

  window->move(600, 300);
  Settle();
  Dialog().Close();
  ASSERT_TRUE(VcxVstEditDialog::Config(host_, 0));  // any kind's next dialog
  Settle();
  EXPECT_EQ(Dialog().Window()->pos(), QPoint(600, 300));

  // A remembered place too close to an edge is not used.
  Dialog().Close();
  VcxVstEditDialog::SetLastPosition(QPoint(1260, 300));
  ASSERT_TRUE(VcxVstEditDialog::Config(host_, 0));
  Settle();
  EXPECT_NEAR(Dialog().Window()->frameGeometry().center().x(), 1280 / 4, 2);
}

TEST_F(EditDialogTest, OpeningAndClosingAHundredTimesLeavesNoWindowBehind) {
  ASSERT_EQ(host_.Load(Fixture("panel")), VST_OK);
  Settle();
  const qsizetype before = QApplication::topLevelWidgets().size();
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(VcxVstEditDialog::Config(host_, 0));
    if (i % 2 == 0) Dialog().Close();  // else the next Config closes it
  }
  host_.CloseConfig();
  Settle();
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

TEST_F(EditDialogTest, APanelRowWhosePluginFaultsFreesThePluginUnderTheLockAndTheDialogStays) {
  ASSERT_EQ(host_.Load(Fixture("panel")), VST_OK);
  ASSERT_TRUE(VcxVstEditDialog::Config(host_, 0));
  GenericPanel* panel = Dialog().Panel();
  // The plug-in's setParameter turns into a fault.
  host_.Effect()->setParameter = [](AEffect*, VstInt32, float) { raise(SIGSEGV); };
  panel->Slider(0)->setFocus();
  QTest::keyClick(panel->Slider(0), Qt::Key_End);
  EXPECT_FALSE(host_.IsLoaded());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find("Effect will be closed."), std::string::npos) << boxes_[0].text;
  EXPECT_NE(Dialog().Window(), nullptr);
  // Its rows change nothing any more.
  QTest::keyClick(panel->Slider(1), Qt::Key_End);
  EXPECT_EQ(boxes_.size(), 1u);
}

}  // namespace
}  // namespace vocilex

namespace vocilex {
namespace {

// The dialog as the X server shows it, the plug-in's own child window included: a picture of
// the whole window, not one flat colour. With VOCILEX_SCREENSHOT_DIR set the pictures are the
// screenshots of docs/screenshots.
TEST_F(EditDialogTest, TheXServerShowsTheWholeDialog) {
  const char* folder = std::getenv("VOCILEX_SCREENSHOT_DIR");
  const struct {
    std::string plugin;
    const char* file;
  } shots[] = {
      {Fixture("panel"), "testserver-generic-panel.png"},  // a plug-in without an editor of its own
      {std::string(VOCILEX_STAGE_DIR) + "/Effects/Lurvane.so", "testserver-editor-dialog.png"},
  };
  for (const auto& shot : shots) {
    ASSERT_EQ(host_.Load(shot.plugin), VST_OK) << shot.plugin;
    ASSERT_TRUE(VcxVstEditDialog::Config(host_, 0));
    QWidget* window = Dialog().Window();
    // Taken from the X server, so that the plug-in's own child window is in the picture. A busy
    // machine may not have drawn the window yet: grab again until it shows more than one colour.
    QImage picture;
    bool varied = false;
    QElapsedTimer waited;
    waited.start();
    while (!varied && waited.elapsed() < 20000) {
      Settle(100);
      picture = window->screen()->grabWindow(window->winId()).toImage();
      ASSERT_FALSE(picture.isNull()) << shot.file;
      const QRgb first = picture.pixel(0, 0);
      for (int y = 0; y < picture.height() && !varied; y += 3) {
        for (int x = 0; x < picture.width() && !varied; x += 3) varied = picture.pixel(x, y) != first;
      }
    }
    EXPECT_GE(picture.width(), window->width()) << shot.file;
    EXPECT_GE(picture.height(), window->height()) << shot.file;
    EXPECT_TRUE(varied) << shot.file << " is one flat colour";
    if (folder != nullptr && *folder != '\0') {
      EXPECT_TRUE(picture.save(QString::fromLatin1(folder) + QLatin1Char('/') + QLatin1String(shot.file)));
    }
    host_.UnLoad();
    Settle();
  }
}

}  // namespace
}  // namespace vocilex

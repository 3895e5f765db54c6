// The program's look on everything that opens as a window of its own: menus, drop-down lists,
// message boxes and file dialogs come up in the dialog palette, and a push button that is on
// looks pressed in. Qt's offscreen platform, the real desktop seam.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "audio/base/my_error.h"
#include "gui/common/dialog_look.h"
#include "gui/common/gui_seam.h"
#include "gui/common/message_boxes.h"

namespace vocilex {
namespace {

const QColor kWindow = DialogPalette().color(QPalette::Window);
const QColor kBase = DialogPalette().color(QPalette::Base);
const QColor kAccent = DialogPalette().color(QPalette::Highlight);

class ProgramLookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ApplyProgramLook(); }
  void SetUp() override { InstallGuiSeam(nullptr); }

  // Runs `open`, which shows a modal window; `look` sees that window, then it is closed.
  static void WithModalWindow(const std::function<void()>& open, const std::function<void(QWidget&)>& look) {
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || seen) return;
      seen = true;
      look(*modal);
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box->done(QMessageBox::Ok);
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      }
    });
    poll.start(20);
    open();
    EXPECT_TRUE(seen);
  }
};

TEST_F(ProgramLookTest, EveryPopupComesUpInTheDialogPalette) {
  QWidget owner;
  QMenu menu(&owner);
  QMenu* group = menu.addMenu("Animals");
  EXPECT_EQ(menu.palette().color(QPalette::Window), kWindow);
  EXPECT_EQ(group->palette().color(QPalette::Window), kWindow);

  QComboBox devices(&owner);
  devices.addItems({"Headset", "Speakers"});
  owner.show();
  devices.showPopup();
  EXPECT_EQ(devices.view()->palette().color(QPalette::Base), kBase);
  EXPECT_EQ(devices.view()->window()->palette().color(QPalette::Window), kWindow);
  devices.hidePopup();

  WithModalWindow([] { VcxMessageBox(kNoOwnerWindow, mb::kIconError, "%s", "Vocilex is already running."); },
                  [](QWidget& window) {
                    auto* box = qobject_cast<QMessageBox*>(&window);
                    ASSERT_NE(box, nullptr);
                    EXPECT_EQ(box->palette().color(QPalette::Window), kWindow);
                    for (QAbstractButton* button : box->buttons()) EXPECT_TRUE(button->icon().isNull());
                  });
  WithModalWindow([] { CurrentGuiSeam().GetOpenFileName(kNoOwnerWindow, "Import", "", "Sounds (*.wav)"); },
                  [](QWidget& window) {
                    // Qt's own dialog: the desktop's would keep the desktop's colours.
                    ASSERT_NE(qobject_cast<QFileDialog*>(&window), nullptr);
                    EXPECT_EQ(window.palette().color(QPalette::Window), kWindow);
                  });
}

// Pixels of the image near the accent colour.
int AccentPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - kAccent.red()) + std::abs(c.green() - kAccent.green()) +
              std::abs(c.blue() - kAccent.blue()) <
          60) {
        ++count;
      }
    }
  }
  return count;
}

TEST_F(ProgramLookTest, APushButtonThatIsOnLooksPressedIn) {
  QWidget page;
  page.setPalette(DialogPalette());
  QPushButton test("Test", &page);
  test.setCheckable(true);
  test.resize(88, 28);
  page.resize(100, 40);
  page.show();
  const QImage off = test.grab().toImage();
  test.setChecked(true);
  const QImage on = test.grab().toImage();
  EXPECT_EQ(AccentPixels(off), 0);
  // The accent rim goes round the whole button.
  EXPECT_GT(AccentPixels(on), 2 * (88 + 28) - 40);
}

}  // namespace
}  // namespace vocilex

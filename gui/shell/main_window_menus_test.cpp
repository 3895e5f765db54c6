// The main window's slot menu and tray icon, on Qt's offscreen platform beside the private bus
// and sound server.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/base/testing/temp_folder.h"
#include "gui/common/gui_seam.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_app.h"
#include "gui/testing/recording_seam.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;

// Records the items of every menu the window opens, and dismisses it.
class MenuSeam : public testing::RecordingSeam {
 public:
  struct Item {
    std::string text;
    std::vector<QSize> iconSizes;
  };
  int RunPopupMenu(QMenu& menu, const QPoint&) override {
    items.clear();
    for (QAction* action : menu.actions()) {
      const QList<QSize> sizes = action->icon().availableSizes();
      items.push_back({action->text().toStdString(), {sizes.begin(), sizes.end()}});
    }
    return 0;
  }
  std::vector<Item> items;
};

class MainWindowMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VOCILEX_HOME", home_.Path().c_str(), 1);
    const std::string stage = VOCILEX_STAGE_DIR;
    fs::copy(stage + "/skins", home_.File("skins"), fs::copy_options::recursive);
    fs::copy(stage + "/pictures", home_.File("pictures"), fs::copy_options::recursive);
    InstallGuiSeam(&seam_);
  }
  void TearDown() override {
    InstallGuiSeam(nullptr);
    unsetenv("VOCILEX_HOME");
  }
  // Runs the program's window with `run` and ends it.
  void RunWindow(const std::function<void(CVocilexDlg&)>& run) {
    StartupHooks hooks;
    hooks.wizard = [](IniConfig&) { return true; };
    hooks.runWindow = [&](CVocilexDlg& window) {
      run(window);
      window.OnExit();
    };
    ASSERT_EQ(RunVocilex({}, hooks), 0);
  }

  testing::TempFolder home_;
  MenuSeam seam_;
};

TEST_F(MainWindowMenusTest, EffectMenuShowsEachEffectsPictureSmall) {
  std::string picture;
  for (const auto& entry : fs::directory_iterator(home_.File("pictures"))) {
    if (entry.path().extension() == ".bmp") picture = entry.path().stem().string();
  }
  ASSERT_FALSE(picture.empty());
  testing::WriteWholeFile(home_.File("config.ini"), "[sys]\nwizard=1\n");
  testing::WriteWholeFile(home_.File("voiceeffects.ini"), "[sys]\nnumEffects=2\n[veff_0]\nname=Robot\npic=" + picture +
                                                              "\n[veff_1]\nname=Plain\npic=missing\n");
  RunWindow([](CVocilexDlg& window) { emit window.Controls().effectConfigs[0]->clicked(); });
  ASSERT_EQ(seam_.items.size(), 3u);
  EXPECT_EQ(seam_.items[0].text, "Robot");
  EXPECT_EQ(seam_.items[0].iconSizes, (std::vector<QSize>{QSize(12, 12)}));
  EXPECT_EQ(seam_.items[1].text, "Plain");
  EXPECT_TRUE(seam_.items[1].iconSizes.empty());  // its picture does not load
  EXPECT_EQ(seam_.items[2].text, "Cancel");
  EXPECT_TRUE(seam_.items[2].iconSizes.empty());
}

TEST_F(MainWindowMenusTest, TrayIconBringsTheWindowBackOnADoubleClickOnly) {
  testing::WriteWholeFile(home_.File("config.ini"), "[sys]\nwizard=1\n");
  RunWindow([](CVocilexDlg& window) {
    window.show();
    window.hide();  // as in the tray
    for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Context}) {
      window.OnTrayNotify(reason);
      EXPECT_FALSE(window.isVisible()) << reason;
    }
    window.OnTrayNotify(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window.isVisible());
  });
}

}  // namespace
}  // namespace vocilex

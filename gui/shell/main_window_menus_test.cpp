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
    menuWidth = menu.sizeHint().width();
    return choose;
  }
  std::vector<Item> items;
  int menuWidth = 0;
  int choose = 0;  // the item id to answer with; 0 dismisses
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

// A name as long as the files allow keeps the menu beside its button; both its ends stay
// readable, and choosing it puts the whole name into the slot.
TEST_F(MainWindowMenusTest, EffectMenuCutsALongNameInTheMiddleAndTheSlotKeepsItWhole) {
  const std::string longName = "Begin" + std::string(1013, 'x') + "Final";
  testing::WriteWholeFile(home_.File("config.ini"), "[sys]\nwizard=1\n");
  testing::WriteWholeFile(home_.File("voiceeffects.ini"),
                          "[sys]\nnumEffects=2\n[veff_0]\nname=" + longName + "\n[veff_1]\nname=Rock & Roll\n");
  seam_.choose = 2;  // the first effect
  std::string caption;
  RunWindow([&](CVocilexDlg& window) {
    emit window.Controls().effectConfigs[0]->clicked();
    caption = window.Controls().effectRadios[0]->Caption().toStdString();
  });
  ASSERT_EQ(seam_.items.size(), 3u);
  const std::string& shown = seam_.items[0].text;
  EXPECT_LT(shown.size(), 100u);
  EXPECT_TRUE(shown.starts_with("Begin") && shown.ends_with("Final")) << shown;
  EXPECT_LE(seam_.menuWidth, 600);
  EXPECT_EQ(seam_.items[1].text, "Rock && Roll") << "an & is shown, not taken as a shortcut mark";
  EXPECT_EQ(caption, longName);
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

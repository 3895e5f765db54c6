// Switching a voice-effect slot on against the real service, as the user does it in the running
// program (offscreen, beside the private bus and sound server): an effect whose plug-in cannot be
// loaded, or whose stored values are no numbers, is told at once, and a slot whose effect does
// not run does not stay lit. Boxes and menus are answered by the seam.
#include <sys/stat.h>

#include <QCoreApplication>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/base/my_error.h"
#include "audio/config/ini_config.h"
#include "gui/common/gui_seam.h"
#include "gui/options/sheet/testing/options_test_support.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_app.h"
#include "service/dbus/testing/bus_test_support.h"
#include "gui/testing/window_on_service_test.h"
#include "service/e2e/service_fixture.h"

namespace vocilex::e2e {
namespace {

using testing::WaitUntil;

// The slot menu's item of the fourth voice effect ("Garbage"): the menu numbers them from 2.
constexpr int kGarbageMenuItem = 5;

class EffectSlotErrorsTest : public WindowOnServiceTest {
 protected:
  void SetUp() override {
    WindowOnServiceTest::SetUp();
    std::filesystem::create_directories(home_.File("Effects"));
    InstallEffect(VST_GAIN_FIXTURE, "Gain");
    testing::WriteWholeFile(home_.File("Effects/Empty.so"), "");
    testing::WriteWholeFile(home_.File("Effects/Garbage.so"), std::string(4096, 'x'));
    ASSERT_EQ(::mkfifo(home_.File("Effects/Fifo.so").c_str(), 0644), 0);
    testing::WriteWholeFile(
        home_.File("config.ini"),
        "[sys]\nwizard=1\nlang=en\nlogLevelSrv=4\nlogLevelCli=4\nactiveEffect=-1\n"
        "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n[monitors]\nmonitorOn=0\n"
        "[effects]\neff_0=Empty\neff_1=Fifo\neff_2=Odd values\n");
    testing::WriteWholeFile(home_.File("voiceeffects.ini"),
                            "[sys]\nnumEffects=4\n"
                            "[veff_0]\nname=Empty\n[veff_0_effect]\nvst=Empty\nnumParams=0\n"
                            "[veff_1]\nname=Fifo\n[veff_1_effect]\nvst=Fifo\nnumParams=0\n"
                            "[veff_2]\nname=Odd values\n[veff_2_effect]\nvst=Gain\nnumParams=3\n"
                            "param_0=nan\nparam_1=inf\nparam_2=1e30\n"
                            "[veff_3]\nname=Garbage\n[veff_3_effect]\nvst=Garbage\nnumParams=0\n");
    UseProgramFolder();
  }

  // The boxes shown since the last look; the record is emptied.
  std::string TakeBoxes() {
    std::string text;
    for (const std::string& box : seam_.texts) text += box + "\n";
    seam_.texts.clear();
    return text;
  }
  // The slot the window has on once its queued updates have run, -1 for none; a slot that is off
  // shows no lit radio.
  static int LitSlot(CVocilexDlg& window) {
    QCoreApplication::processEvents();
    for (int slot = 0; slot < 3; ++slot) {
      if (slot != window.SelectedEffect()) {
        EXPECT_EQ(window.Controls().effectRadios[slot]->GetCheck(), 0) << slot;
      }
    }
    return window.SelectedEffect();
  }
  static int SavedActiveEffect() {
    IniConfig config;
    config.LoadAll();
    return config.activeEffect;
  }
};

TEST_F(EffectSlotErrorsTest, AnEffectThatCannotRunIsToldAtOnceAndItsSlotGoesOff) {
  RunConnected([&](CVocilexDlg& window) {
    TakeBoxes();
    MainWindowControls& c = window.Controls();
    // An empty file, clicked.
    emit c.effectRadios[0]->clicked();
    EXPECT_NE(TakeBoxes().find("Plug-in \"Empty\" could not be loaded."), std::string::npos);
    EXPECT_EQ(LitSlot(window), -1);
    EXPECT_EQ(SavedActiveEffect(), -1);

    // A FIFO, by the slot's hot key.
    window.OnShcVoiceEffect(1);
    EXPECT_NE(TakeBoxes().find("Plug-in \"Fifo\" could not be loaded."), std::string::npos);
    EXPECT_EQ(LitSlot(window), -1);

    // Values that are no numbers or far out of range: said at once; the plug-in runs on usable
    // values, so the slot stays on.
    emit c.effectRadios[2]->clicked();
    EXPECT_NE(TakeBoxes().find("Voice effect \"Odd values\" has stored plug-in settings that are no number"),
              std::string::npos);
    EXPECT_EQ(LitSlot(window), 2);
    EXPECT_EQ(SavedActiveEffect(), 2);

    // A file that is no plug-in, chosen from the menu of the slot that is on.
    seam_.menuAnswers = {kGarbageMenuItem};
    emit c.effectConfigs[2]->clicked();
    EXPECT_NE(TakeBoxes().find("Plug-in \"Garbage\" could not be loaded."), std::string::npos);
    EXPECT_EQ(LitSlot(window), -1);
    EXPECT_EQ(SavedActiveEffect(), -1);
  });
}

}  // namespace
}  // namespace vocilex::e2e

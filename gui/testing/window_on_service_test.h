#pragma once
// The GUI program run against the real voice service in the service fixture's program folder,
// with its default skin, and with what the program asks the user answered by a seam.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "audio/config/ini_config.h"
#include "gui/common/gui_seam.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_app.h"
#include "gui/testing/answering_seam.h"
#include "service/dbus/testing/bus_test_support.h"
#include "service/e2e/service_fixture.h"

namespace vocilex::e2e {

class WindowOnServiceTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    std::filesystem::copy(std::string(VOCILEX_STAGE_DIR) + "/skins", home_.File("skins"),
                          std::filesystem::copy_options::recursive);
  }
  // Once a test's files are in the folder: the program runs there, and the seam answers it.
  void UseProgramFolder() {
    setenv("VOCILEX_HOME", home_.Path().c_str(), 1);
    InstallGuiSeam(&seam_);
  }
  void TearDown() override {
    InstallGuiSeam(nullptr);
    unsetenv("VOCILEX_HOME");
    if (HasFailure()) std::printf("--- vcx_cli.log\n%s\n", testing::ReadWholeFile(home_.File("vcx_cli.log")).c_str());
    ServiceTest::TearDown();
  }

  static bool Connected(CVocilexDlg& window) { return window.Controls().record->isEnabled(); }
  // Runs the program; `run` gets the main window as soon as it is on the screen.
  void RunProgram(const std::function<void(CVocilexDlg&)>& run) {
    StartupHooks hooks;
    hooks.wizard = [](IniConfig&) { return true; };
    hooks.runWindow = [&](CVocilexDlg& window) {
      run(window);
      window.OnExit();
    };
    EXPECT_EQ(RunVocilex({}, hooks), 0);
  }
  // The same once the window is connected to the service.
  void RunConnected(const std::function<void(CVocilexDlg&)>& run) {
    RunProgram([&](CVocilexDlg& window) {
      const bool connected = testing::WaitUntil([&] { return Connected(window); }, 30000);
      ASSERT_TRUE(connected);
      run(window);
    });
  }

  testing::AnsweringSeam seam_;
};

}  // namespace vocilex::e2e

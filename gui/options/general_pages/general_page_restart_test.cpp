// The general page's service restart against the real VocilexServer, registered for bus
// activation on the private session bus: a running service is stopped and started again once,
// a stopped one is only started (on the program folder of the page's program), and a failing
// restart is shown with the button back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "audio/base/paths.h"
#include "gui/options/general_pages/general_page.h"
#include "gui/options/sheet/testing/options_test_support.h"
#include "service/e2e/service_fixture.h"

namespace vocilex {
namespace {

class GeneralPageRestartTest : public e2e::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    setenv("VOCILEX_HOME", home_.Path().c_str(), 1);
    InitDataFolders(home_.Path());
    InstallGuiSeam(&seam_);
    sheet_ = std::make_unique<COptionsSheet>("Options", nullptr, 0);
    page_ = new CPgSoundCard(*sheet_);
    sheet_->AddPage(page_);
    sheet_->show();
    QObject::connect(page_, &CPgSoundCard::RestartFinished, [this] { ++finished_; });
  }
  void TearDown() override {
    sheet_.reset();
    InstallGuiSeam(nullptr);
    unsetenv("VOCILEX_HOME");
    ServiceTest::TearDown();
  }

  // Presses Restart twice in a row and waits for the restart to end.
  void RestartTwiceQuickly() {
    page_->RestartButton()->click();
    EXPECT_TRUE(page_->RestartRunning());
    EXPECT_FALSE(page_->RestartButton()->isEnabled());
    EXPECT_EQ(page_->RestartButton()->text(), "Service is restarting");
    page_->RestartButton()->click();
    ASSERT_TRUE(testing::TurnEventsUntil([&] { return finished_ > 0; }, 30000));
    testing::TurnEvents(300);
    EXPECT_EQ(finished_, 1);
    EXPECT_FALSE(page_->RestartRunning());
    EXPECT_TRUE(page_->RestartButton()->isEnabled());
    EXPECT_EQ(page_->RestartButton()->text(), "Restart service");
  }

  testing::AnsweringSeam seam_;
  std::unique_ptr<COptionsSheet> sheet_;
  CPgSoundCard* page_ = nullptr;
  int finished_ = 0;
};

TEST_F(GeneralPageRestartTest, ARunningServiceIsStoppedAndStartedAgain) {
  ASSERT_EQ(Call("IsOpen").type(), QDBusMessage::ReplyMessage);
  const int before = ServicePid();
  ASSERT_GT(before, 0);
  RestartTwiceQuickly();
  EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
  EXPECT_FALSE(e2e::ProcessAlive(before));
  EXPECT_GT(ServicePid(), 0);
  EXPECT_NE(ServicePid(), before);
}

TEST_F(GeneralPageRestartTest, AStoppedServiceIsOnlyStarted) {
  ASSERT_EQ(ServicePid(), 0);
  RestartTwiceQuickly();
  EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
  EXPECT_GT(ServicePid(), 0);
}

// Two program folders on one bus: the restart starts the service on this program's folder,
// not on the one the first folder's programs put into the bus's activation environment.
TEST_F(GeneralPageRestartTest, TheServiceIsStartedOnThisProgramsFolder) {
  testing::TempFolder second;
  testing::WriteWholeFile(second.File("config.ini"),
                          "[sys]\nlogLevelSrv=4\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n");
  setenv("VOCILEX_HOME", second.Path().c_str(), 1);
  RestartTwiceQuickly();
  EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
  ASSERT_GT(ServicePid(), 0);
  // The service writes its log into its program folder.
  EXPECT_TRUE(e2e::Eventually([&] { return !testing::ReadWholeFile(second.File("vcx_srv.log")).empty(); },
                              std::chrono::seconds(10)));
  EXPECT_TRUE(StopService());
}

TEST_F(GeneralPageRestartTest, AFailingRestartIsShownAndThePageStaysUsable) {
  // An installed unit without a systemd user instance to run it.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(config, nullptr);
  const std::string unit = std::string(config) + "/systemd/user/vocilex-server.service";
  std::filesystem::create_directories(std::filesystem::path(unit).parent_path());
  testing::WriteWholeFile(unit, "[Service]\nExecStart=/bin/false\n");
  RestartTwiceQuickly();
  std::filesystem::remove(unit);
  EXPECT_EQ(seam_.texts.size(), 1u);
}

}  // namespace
}  // namespace vocilex

// The options sheet on the offscreen platform, beside the private sound server and a stand-in
// service on the private bus: what Apply, OK, Cancel and the close box do to config.ini, to
// the service and to its monitoring.
#include "gui/options/sheet/options_sheet.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <filesystem>
#include <memory>

#include "audio/base/testing/temp_folder.h"
#include "audio/codec/test_support.h"
#include "gui/options/sheet/options_page.h"
#include "gui/options/sheet/testing/options_test_support.h"

namespace vocilex {
namespace {

// The first test compares config.ini with this text character for character, and the monitoring
// test needs monitorOn=1 so that the restored state differs from the paused one.
constexpr char kFixtureConfig[] =
    "[sys]\nwizard=1\nrecFolder=/tmp\n"
    "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n"
    "[monitors]\nmonitorOn=1\n";

// A page that changes one field of the working record when told to.
class FieldPage : public COptionsPage {
 public:
  FieldPage(COptionsSheet& sheet, int dialogId) : COptionsPage(sheet, dialogId, QString("Page %1").arg(dialogId)) {}
  void ShowHelp() override { ++helpShown; }
  void OnTestStreamEnded() override { ++previewEnds; }
  int helpShown = 0;
  int previewEnds = 0;
};

class OptionsSheetTest : public testing::OptionsTest {
 protected:
  OptionsSheetTest() { WriteConfig(kFixtureConfig); }

  // A sheet with two pages, shown, the first one active.
  void OpenSheet() {
    sheet_ = std::make_unique<COptionsSheet>("Options", nullptr, 0);
    first_ = new FieldPage(*sheet_, 106);
    second_ = new FieldPage(*sheet_, 109);
    sheet_->AddPage(first_);
    sheet_->AddPage(second_);
    // Showing comes last, since showEvent activates nothing in a sheet without pages. Here it
    // initialises first_ only; second_ waits until its tab is opened.
    sheet_->show();
    testing::TurnEvents(20);
  }

  testing::RecordingService service_;
  std::unique_ptr<COptionsSheet> sheet_;
  FieldPage* first_ = nullptr;
  FieldPage* second_ = nullptr;
};

TEST_F(OptionsSheetTest, ApplyWithoutChangesWritesNothingAndLeavesTheServiceAlone) {
  OpenSheet();
  sheet_->ApplyPages();
  EXPECT_EQ(ConfigText(), kFixtureConfig);
  // Save would have created this file, as the next test shows, so its absence means that no save
  // ran.
  EXPECT_FALSE(std::filesystem::exists(home_.File("voiceeffects.ini")));
  sheet_->OkButton()->click();
  EXPECT_EQ(service_.CountOf("SrvUpdate"), 0);
}

TEST_F(OptionsSheetTest, ChangesOnTwoPagesAreAppliedOnceAndStayAfterCancel) {
  OpenSheet();
  EXPECT_FALSE(sheet_->ApplyButton()->isEnabled());
  first_->OnSetActive();
  sheet_->WorkingConfig().recFolder = "/home/someone/Recordings";
  first_->SetModified(true);
  // Without this, ApplyPages would skip second_ as not initialised, and the single SrvUpdate below
  // would say nothing about two pages.
  sheet_->SetActivePage(1);
  // An empty name skips the device lookup in InitTestStream and leaves playback at kPaNoDevice, so
  // the failure expected below is the open error and not the device name error.
  sheet_->WorkingConfig().monitor = "";
  second_->SetModified(true);
  EXPECT_TRUE(sheet_->ApplyButton()->isEnabled());

  sheet_->ApplyButton()->click();
  EXPECT_FALSE(sheet_->ApplyButton()->isEnabled());
  EXPECT_EQ(service_.CountOf("SrvUpdate"), 1);
  const std::string applied = ConfigText();
  EXPECT_NE(applied.find("recFolder=/home/someone/Recordings"), std::string::npos);
  EXPECT_NE(applied.find("monitor=\n"), std::string::npos);
  EXPECT_EQ(sheet_->SavedConfig().recFolder, "/home/someone/Recordings");
  EXPECT_NE(testing::ReadWholeFile(home_.File("voiceeffects.ini")).find("numEffects=0"), std::string::npos);
  // The preview stream follows the applied record: without a playback device it cannot open.
  EXPECT_TRUE(seam_.Shown("Error opening test stream"));

  // This edit stays in the working record: Cancel copies nothing to savedConfig_, so the count
  // remains 1 and the file keeps the applied text.
  sheet_->WorkingConfig().recFolder = "/elsewhere";
  second_->SetModified(true);
  sheet_->CancelButton()->click();
  EXPECT_EQ(service_.CountOf("SrvUpdate"), 1);
  EXPECT_EQ(ConfigText(), applied);
  EXPECT_FALSE(COptionsPage::IsModified());
}

TEST_F(OptionsSheetTest, EveryWayOutRestoresTheSavedMonitoring) {
  const struct {
    const char* way;
    std::function<void(COptionsSheet&)> close;
    bool accepted;
  } ways[] = {
      {"OK", [](COptionsSheet& sheet) { sheet.OkButton()->click(); }, true},
      {"Cancel", [](COptionsSheet& sheet) { sheet.CancelButton()->click(); }, false},
      {"close box", [](COptionsSheet& sheet) { sheet.close(); }, false},
      {"Escape",
       [](COptionsSheet& sheet) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(&sheet, &escape);
       },
       false},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    OpenSheet();
    COptionsSheet::MonitorOff();
    way.close(*sheet_);
    EXPECT_FALSE(sheet_->isVisible());
    EXPECT_EQ(sheet_->result(), way.accepted ? QDialog::Accepted : QDialog::Rejected);
    // Only the last two calls are checked, as others may come earlier. MonitorOff is recorded as
    // MonitorSet(false), and the restore follows as MonitorSet(true) from monitorOn=1. With OK no
    // SrvUpdate comes after it, because nothing was modified.
    const std::vector<std::string> calls = service_.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "MonitorSet(false)");
    EXPECT_EQ(calls.back(), "MonitorSet(true)");
    // The pause never reached the configuration.
    EXPECT_NE(ConfigText().find("monitorOn=1"), std::string::npos);
    service_.ClearCalls();
    sheet_.reset();
  }
}

TEST_F(OptionsSheetTest, LeavingAPageStopsItsPreviewAndHelpGoesToTheActivePage) {
  testing::TempFolder sounds;
  const codec_test::PcmLayout mono;
  const std::string tone = sounds.File("tone.wav");
  // 44100 * 3 gives 132300 samples, three seconds at the preview rate, long enough for the tone to
  // be still playing when the page changes.
  codec_test::WriteFile(tone, codec_test::WavImage(mono, codec_test::SinePcm(mono, 44100 * 3, 440.0, 0.3)));
  OpenSheet();
  ASSERT_EQ(sheet_->Stream().Page(), first_);
  ASSERT_EQ(sheet_->Stream().LoadSound(tone), AC_OK);
  sheet_->Stream().TestStart();
  ASSERT_TRUE(sheet_->Stream().IsPlaying());

  sheet_->SetActivePage(1);
  EXPECT_FALSE(sheet_->Stream().IsPlaying());
  // Stop tells whichever page is attached, so first_ hears the end only because it is left before
  // second_ takes over the stream.
  EXPECT_EQ(first_->previewEnds, 1);
  EXPECT_EQ(sheet_->Stream().Page(), second_);

  sheet_->HelpButton()->click();
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(sheet_.get(), &f1);
  EXPECT_EQ(second_->helpShown, 2);
  EXPECT_EQ(first_->helpShown, 0);
}

TEST_F(OptionsSheetTest, AnUnknownDeviceIsShownAndApplyStillSavesAndNotifies) {
  // Replaces the fixture before the sheet reads it. InitTestStream looks up the playback name
  // first, so the error is about the speaker and the microphone is not looked up.
  WriteConfig("[soundcards]\ninput=Test Microphone\nmonitor=Gone Speaker\n");
  OpenSheet();
  EXPECT_TRUE(seam_.Shown("Playback sound device name error."));
  EXPECT_TRUE(seam_.Shown("Gone Speaker"));
  sheet_->WorkingConfig().recFolder = "/x";
  first_->SetModified(true);
  // ApplyChanges tries the missing device again; the error is caught there, so the save and the
  // single notice still follow.
  sheet_->OkButton()->click();
  EXPECT_NE(ConfigText().find("recFolder=/x"), std::string::npos);
  EXPECT_EQ(service_.CountOf("SrvUpdate"), 1);
}

}  // namespace
}  // namespace vocilex

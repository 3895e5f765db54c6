// The voice effects page on the offscreen platform, filled from a fixture configuration, beside a
// stand-in service on the private bus and the real effect test server: what each command does
// to the working record, to config.ini and voiceeffects.ini after Apply, and to the test server.
#include "gui/options/effects_page/effects_page.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/testing/in_place_writer.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/config/ini_config.h"
#include "gui/options/sheet/testing/options_test_support.h"
#include "gui/shell/vocilex_server_client.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::TurnEvents;
using testing::TurnEventsUntil;

// Slots refer to effects by name. The third slot spells "robot" in lower case while the effect is
// called "Robot", so the delete and rename tests also show that slots are matched without regard
// to case.
constexpr char kFixtureConfig[] =
    "[sys]\nwizard=1\n"
    "[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n"
    "[monitors]\nmonitorOn=1\nlisten=always\nmonitorVol=100\ntestVolVEff=80\ntestVolBack=100\ntestVolEmotic=100\n"
    "testVolEffStudio=100\n"
    "[effects]\neff_0=Robot\neff_1=Deep\neff_2=robot\n";

// Each effect stands for one case: Robot stores six parameter values and is the only one with an
// equalizer, Deep has an effect and a filter, Silent has a filter but no effect plug-in to try,
// and Broken names an effect plug-in that the fixture does not install. The section number is the
// effect's position in the list, so removing one renumbers those after it.
constexpr char kFixtureEffects[] =
    "[sys]\nnumEffects=4\n"
    "[veff_0]\nname=Robot\npic=robot\n"
    "[veff_0_effect]\nvst=Lurvane\nnumParams=6\nparam_0=0.25\nparam_1=0.5\nparam_2=0\nparam_3=0\nparam_4=0\nparam_5=0."
    "75\n"
    "[veff_0_equalizer]\nvst=Bravulon\nnumParams=0\n"
    "[veff_1]\nname=Deep\npic=\n"
    "[veff_1_effect]\nvst=Lurvane\nnumParams=0\n"
    "[veff_1_filter]\nvst=Bravulon\nnumParams=0\n"
    "[veff_2]\nname=Silent\npic=\n"
    "[veff_2_filter]\nvst=Bravulon\nnumParams=0\n"
    "[veff_3]\nname=Broken\npic=\n"
    "[veff_3_effect]\nvst=Missing\nnumParams=0\n"
    "[veff_3_filter]\nvst=Bravulon\nnumParams=0\n";

// Plug-ins come from the stage's Effects folder whatever kind they are used as later; the folder
// they are copied into decides the kind.
std::string StagedPlugIn(const char* name) { return std::string(VOCILEX_STAGE_DIR) + "/Effects/" + name + ".so"; }

// Gives each test its own configuration, effects file and plug-in folders, and holds the sheet
// with the page under test. The test server is registered only by the test that needs it.
class EffectsPageTest : public testing::OptionsTest {
 public:  // the command table's steps reach the page through the fixture
  EffectsPageTest() {
    LoadResStrings();
    WriteConfig(kFixtureConfig);
    testing::WriteWholeFile(home_.File("voiceeffects.ini"), kFixtureEffects);
    fs::copy_file(StagedPlugIn("Lurvane"), GetEffectsFolder() + "Lurvane.so");
    // Bravulon is copied twice because filters and equalizers have separate folders and the
    // fixture effects use it as both. "Missing" is copied nowhere, which is what makes loading
    // Broken fail.
    fs::copy_file(StagedPlugIn("Bravulon"), GetFiltersFolder() + "Bravulon.so");
    fs::copy_file(StagedPlugIn("Bravulon"), GetEqualizersFolder() + "Bravulon.so");
  }
  ~EffectsPageTest() override {
    // The sheet goes first, so that its page no longer works with the editor function or the test
    // server when these are taken away below.
    sheet_.reset();
    // The editor function is set for the whole process, and a test's lambda captures locals by
    // reference; left in place, it would be called by later tests with dangling references.
    SetEffectEditor(nullptr);
    EndTestServer();
  }

  // May be called again within one test after the files were rewritten: the new sheet is built
  // first, and the assignment then destroys the old one. page_ has to be set anew together with
  // sheet_.
  void OpenPage() {
    sheet_ = std::make_unique<COptionsSheet>("Options", nullptr, 0);
    page_ = new CPgEffects(*sheet_);
    sheet_->AddPage(page_);
    sheet_->show();
    TurnEvents(20);
  }
  // The name must match exactly, including case. A failed ASSERT returns only from this helper, so
  // the calling test goes on with the selection it had before.
  void Select(const char* name) {
    const auto found = page_->List()->findItems(name, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << name;
    page_->List()->setCurrentItem(found.front());
  }
  std::vector<std::string> Rows(int column) const {
    std::vector<std::string> rows;
    for (int i = 0; i < page_->List()->topLevelItemCount(); ++i) {
      rows.push_back(page_->List()->topLevelItem(i)->text(column).toStdString());
    }
    return rows;
  }
  std::vector<std::string> SlotLabels() const {
    return {page_->SlotLabel(0)->text().toStdString(), page_->SlotLabel(1)->text().toStdString(),
            page_->SlotLabel(2)->text().toStdString()};
  }
  // Reads the file from disk on each call, so it shows what was saved and not what the working
  // record holds.
  std::string EffectsText() const { return ReadWholeFile(home_.File("voiceeffects.ini")); }

  // Has to run before OpenPage, because the page asks for its test server object when it is first
  // shown. registered_ is set only after success, so that EndTestServer undoes just what was done.
  void RegisterTestServer() {
    const QString program = QString::fromStdString(std::string(VOCILEX_STAGE_DIR) + "/VocilexTstSrv");
    ASSERT_EQ(QProcess::execute(program, {"/RegServer"}), 0);
    registered_ = true;
  }
  // Releases the client's object first, then ends the process, and removes the registration last.
  void EndTestServer() {
    GetServer().TestCloseObject();
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid("org.vocilex.TestServer");
    // Tests that never started the server get an invalid reply here and skip the kill. The check
    // for a positive number matters as well: kill with pid 0 would signal the test's own process
    // group.
    if (pid.isValid() && pid.value() > 0) {
      ::kill(static_cast<pid_t>(pid.value()), SIGKILL);
      // The signal takes effect later, so this waits until the bus has dropped the name; otherwise
      // the next test could still reach the dying server.
      TurnEventsUntil(
          [] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered("org.vocilex.TestServer"); });
    }
    if (registered_) {
      QProcess::execute(QString::fromStdString(std::string(VOCILEX_STAGE_DIR) + "/VocilexTstSrv"), {"/UnregServer"});
    }
  }

  // Records the calls that reach the service, counted by text such as "MonitorSet(true)". Counts
  // add up until ClearCalls.
  testing::RecordingService service_;
  std::unique_ptr<COptionsSheet> sheet_;
  CPgEffects* page_ = nullptr;
  bool registered_ = false;
};

TEST_F(EffectsPageTest, FilledFromTheWorkingRecord) {
  OpenPage();
  EXPECT_EQ(Rows(0), (std::vector<std::string>{"Robot", "Deep", "Silent", "Broken"}));
  // The second column joins the plug-in names of an effect, with the effect plug-in first. Names
  // come from the record, so "Missing" is listed although no such file exists.
  EXPECT_EQ(Rows(1),
            (std::vector<std::string>{"Lurvane, Bravulon", "Lurvane, Bravulon", "Bravulon", "Missing, Bravulon"}));
  // The labels show the slot text as it was stored; "robot" is not changed to the spelling of the
  // effect.
  EXPECT_EQ(SlotLabels(), (std::vector<std::string>{"Robot", "Deep", "robot"}));
  EXPECT_TRUE(page_->ListenAlways()->isChecked());

  // Without a selection only "New..." works.
  EXPECT_TRUE(page_->NewButton()->isEnabled());
  for (QWidget* control :
       std::initializer_list<QWidget*>{page_->EditButton(), page_->DeleteButton(), page_->TestBox(),
                                       page_->TakeButton(0), page_->TakeButton(1), page_->TakeButton(2)}) {
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  }
  Select("Deep");
  EXPECT_TRUE(page_->EditButton()->isEnabled());
  EXPECT_TRUE(page_->TakeButton(2)->isEnabled());
  EXPECT_EQ(page_->UsedVst()->text().toStdString(), "Lurvane, Bravulon");
  // In Qt, clearSelection leaves the current item in place, so the buttons have to follow the
  // selection and not the current item.
  page_->List()->clearSelection();
  EXPECT_FALSE(page_->DeleteButton()->isEnabled());
}

TEST_F(EffectsPageTest, CommandsChangeTheFilesOnlyThroughApply) {
  // One command with the text that must, or must not, be in each file after Apply. The strings are
  // searched for anywhere in the file, so they include the line end where a longer value could
  // also match.
  struct Case {
    const char* command;
    std::function<void(EffectsPageTest&)> run;
    std::vector<std::string> configHas;
    std::vector<std::string> effectsHas;
    std::vector<std::string> effectsLacks;
  };
  const Case cases[] = {
      {"take into slot 3",
       [](EffectsPageTest& t) {
         t.Select("Silent");
         t.page_->TakeButton(2)->click();
       },
       {"eff_0=Robot\n", "eff_2=Silent\n"},
       {"numEffects=4\n"},
       {}},
      {"the same effect in two slots",
       [](EffectsPageTest& t) {
         t.Select("Deep");
         t.page_->TakeButton(0)->click();
       },
       {"eff_0=Deep\n", "eff_1=Deep\n"},
       {},
       {}},
      {"listen only while an effect is on",
       [](EffectsPageTest& t) { t.page_->ListenOnly()->click(); },
       {"listen=only\n"},
       {},
       {}},
      {"delete, with slots naming it in any case",
       [](EffectsPageTest& t) {
         // Robot is named by slots 1 and 3, the latter as "robot", and both must end up empty
         // while Deep stays in slot 2. The "numParams=6" text must vanish too, which shows that
         // the plug-in section went along with the name.
         t.Select("Robot");
         t.page_->DeleteButton()->click();
       },
       {"eff_0=\n", "eff_1=Deep\n", "eff_2=\n"},
       {"numEffects=3\n", "name=Deep\n"},
       {"name=Robot\n", "Lurvane\nnumParams=6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The case before has applied its change, so both files are put back and the recorded calls
    // cleared before the page reads them again.
    WriteConfig(kFixtureConfig);
    testing::WriteWholeFile(home_.File("voiceeffects.ini"), kFixtureEffects);
    service_.ClearCalls();
    OpenPage();
    c.run(*this);
    EXPECT_EQ(ConfigText(), kFixtureConfig) << "nothing written before Apply";
    EXPECT_EQ(EffectsText(), kFixtureEffects);
    sheet_->ApplyButton()->click();
    // A single Apply notifies the service once, even when both files are affected.
    EXPECT_EQ(service_.CountOf("SrvUpdate"), 1);
    const std::string config = ConfigText();
    const std::string effects = EffectsText();
    for (const std::string& part : c.configHas)
      EXPECT_NE(config.find(part), std::string::npos) << part << "\n" << config;
    for (const std::string& part : c.effectsHas) EXPECT_NE(effects.find(part), std::string::npos) << part;
    for (const std::string& part : c.effectsLacks) EXPECT_EQ(effects.find(part), std::string::npos) << part;
    sheet_->CancelButton()->click();
    EXPECT_EQ(ConfigText(), config) << "Cancel keeps what Apply wrote";
  }

  // Delete answered No, and any change followed by Cancel, leave the files alone.
  WriteConfig(kFixtureConfig);
  testing::WriteWholeFile(home_.File("voiceeffects.ini"), kFixtureEffects);
  OpenPage();
  // Until here the seam let the delete question through. The No stays set for the rest of the
  // test, which is why this part comes last.
  seam_.answer = mb::kIdNo;
  Select("Robot");
  page_->DeleteButton()->click();
  EXPECT_EQ(Rows(0).size(), 4u);
  EXPECT_TRUE(seam_.Shown("Are you sure to delete this effect and loose all its settings?"));
  // The refused delete leaves Robot selected, so this click changes slot 2 from Deep to Robot, and
  // Cancel then has a real change to drop.
  page_->TakeButton(1)->click();
  EXPECT_EQ(SlotLabels()[1], "Robot");
  sheet_->CancelButton()->click();
  EXPECT_EQ(ConfigText(), kFixtureConfig);
  EXPECT_EQ(EffectsText(), kFixtureEffects);
}

// Another program rewrites voiceeffects.ini in place and has written only its first half when
// the user deletes an effect and presses OK: the effects it has not written yet are kept.
TEST_F(EffectsPageTest, DeleteAndOkWhileAnotherProgramWritesTheFileKeepTheOtherEffects) {
  OpenPage();
  // Started after OpenPage, so the page has already read all four effects when the file on disk is
  // cut short at "[veff_2]".
  testing::InPlaceWriter writer(home_.File("voiceeffects.ini"), kFixtureEffects, "[veff_2]");
  Select("Deep");
  page_->DeleteButton()->click();
  sheet_->OkButton()->click();
  writer.Finish();  // its second half goes to the file it opened, which OK has replaced
  IniConfig saved;
  saved.LoadEffects();
  std::vector<std::string> names;
  for (const VoiceEffectInfo& effect : saved.voiceEffects) names.push_back(effect.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Robot", "Silent", "Broken"})) << EffectsText();
  // Broken was stored as veff_3. With Deep gone it moves up to veff_2 and keeps its plug-in.
  EXPECT_NE(EffectsText().find("[veff_2_effect]\nvst=Missing\n"), std::string::npos) << EffectsText();
}

TEST_F(EffectsPageTest, NewAndEditGoThroughTheEffectEditor) {
  OpenPage();
  std::string rename;
  bool accept = true;
  std::vector<bool> newFlags;
  // Stands in for the editor dialog. The captures are references, so the test steers each later
  // click by changing rename and accept.
  SetEffectEditor([&](CPgEffects&, VoiceEffectInfo& entry, bool isNew) {
    newFlags.push_back(isNew);
    if (isNew) {
      entry.name = "Whisper";
      entry.effect.vst = "Lurvane";
    } else {
      entry.name = rename;
    }
    return accept;
  });

  // A change of case only renames the effect and both slots that name it.
  Select("Robot");
  rename = "ROBOT";
  page_->EditButton()->click();
  EXPECT_EQ(Rows(0), (std::vector<std::string>{"ROBOT", "Deep", "Silent", "Broken"}));
  EXPECT_EQ(SlotLabels(), (std::vector<std::string>{"ROBOT", "Deep", "ROBOT"}));

  Select("Deep");
  rename = "Abyss";
  accept = false;  // cancelled in the editor
  page_->EditButton()->click();
  EXPECT_EQ(Rows(0)[1], "Deep");

  accept = true;
  page_->NewButton()->click();
  EXPECT_EQ(newFlags, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Rows(0).back(), "Whisper");

  sheet_->OkButton()->click();
  const std::string effects = EffectsText();
  EXPECT_NE(effects.find("numEffects=5\n"), std::string::npos);
  EXPECT_NE(effects.find("name=ROBOT\n"), std::string::npos);
  EXPECT_NE(effects.find("name=Whisper\n"), std::string::npos);
  EXPECT_NE(ConfigText().find("eff_0=ROBOT\neff_1=Deep\neff_2=ROBOT\n"), std::string::npos);
}

TEST_F(EffectsPageTest, TestLevelIsWrittenAtOnceWithoutOtherEdits) {
  OpenPage();
  // Leaves an unsaved change in the working record, so that writing the level next would reveal it
  // if more than that one value were saved.
  page_->ListenOnly()->click();
  page_->ChangeMonitorLvl(35);
  const std::string config = ConfigText();
  EXPECT_NE(config.find("testVolVEff=35\n"), std::string::npos);
  EXPECT_NE(config.find("listen=always\n"), std::string::npos) << "the listen change waits for Apply";
  EXPECT_EQ(sheet_->Stream().Volume(), 35);
  // Stopping a test restores the service's monitoring without putting the old level back.
  Select("Robot");
  page_->List()->clearSelection();
  EXPECT_GT(service_.CountOf("MonitorSet(true)"), 0);
  EXPECT_NE(ConfigText().find("testVolVEff=35\n"), std::string::npos);
}

TEST_F(EffectsPageTest, TestPlaysTheSelectionThroughTheTestServer) {
  RegisterTestServer();
  OpenPage();
  ASSERT_TRUE(GetServer().HasTestObject()) << "the page makes the test server object when first shown";

  // The plug-ins load without blocking the page; what is selected while one is on its way is
  // tried once it has answered.
  Select("Deep");
  page_->TestBox()->click();
  EXPECT_TRUE(page_->Testing());
  // No events have been turned since the click, so the answer to the load cannot have been taken
  // yet.
  ASSERT_TRUE(page_->LoadPending());
  EXPECT_FALSE(page_->EditButton()->isEnabled());
  // Robot is chosen while Deep's load is still open. Both use Lurvane as their effect, so it is
  // the stored values 0.25 and 0.75, and the equalizer Deep lacks, that prove Robot was loaded in
  // the end.
  Select("Robot");
  ASSERT_TRUE(TurnEventsUntil([&] { return !page_->LoadPending(); }));
  EXPECT_TRUE(page_->EditButton()->isEnabled());
  std::vector<VstParam> params;
  GetServer().TestVeGetParams(kVstEffect, params);
  ASSERT_EQ(params.size(), 6u) << "the effect plug-in is loaded with its stored values";
  EXPECT_FLOAT_EQ(params[0].value, 0.25f);
  EXPECT_FLOAT_EQ(params[5].value, 0.75f);
  GetServer().TestVeGetParams(kVstEqualizer, params);
  EXPECT_FALSE(params.empty());
  // Monitoring is switched off some time after the last load, so the call has to be waited for.
  ASSERT_TRUE(TurnEventsUntil([&] { return service_.CountOf("MonitorSet(false)") > 0; }));

  // Another selection is tried at once; one without an effect plug-in says so and plays nothing.
  Select("Silent");
  EXPECT_TRUE(seam_.Shown("VST plug-in for effect \"Silent\" is not defined"));
  GetServer().TestVeGetParams(kVstFilter, params);
  EXPECT_TRUE(params.empty());

  // A missing effect plug-in: its error, and the other kinds stay unloaded.
  Select("Broken");
  EXPECT_TRUE(TurnEventsUntil([&] { return seam_.Shown("Effects/Missing.so\nError string: "); }));
  EXPECT_FALSE(page_->TestBox()->isChecked()) << "a failed load ends the try";
  GetServer().TestVeGetParams(kVstFilter, params);
  EXPECT_TRUE(params.empty());

  // No selection switches the test off; leaving the page stops it and restores monitoring.
  Select("Deep");
  // The failed load has unchecked the box, so the test has to be switched on again.
  page_->TestBox()->click();
  page_->List()->clearSelection();
  EXPECT_FALSE(page_->Testing());
  EXPECT_FALSE(page_->TestBox()->isChecked());
  Select("Deep");
  page_->TestBox()->click();
  // Cleared after the test was started, so the one MonitorSet(true) counted below comes from
  // leaving the page.
  service_.ClearCalls();
  page_->OnKillActive();
  GetServer().TestVeGetParams(kVstEffect, params);
  EXPECT_TRUE(params.empty());
  EXPECT_EQ(service_.CountOf("MonitorSet(true)"), 1);
  EXPECT_FALSE(page_->TestBox()->isChecked());
}

}  // namespace
}  // namespace vocilex

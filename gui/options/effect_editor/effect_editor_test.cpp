// The effect editor against the real effect test server on the private bus and sound server
// (Qt's offscreen platform: the server has no display, so no editor windows open here).
#include <gtest/gtest.h>

#include <signal.h>

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/config/ini_config.h"
#include "gui/common/dialog_look.h"
#include "gui/common/gui_seam.h"
#include "gui/common/help.h"
#include "gui/common/message_boxes.h"
#include "gui/options/data_files/vst_load_check.h"
#include "gui/options/effect_editor/editor_stacking.h"
#include "gui/options/effect_editor/effect_editor.h"
#include "gui/options/sheet/testing/options_test_support.h"
#include "gui/shell/vocilex_server_client.h"
#include "service/dbus/bus_names.h"
#include "service/e2e/service_fixture.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;
using testing::TurnEventsUntil;

// Kind numbers, taken alike by the dialog's Kind() and the server's TestVe calls, in the order
// effect, filter, equalizer.
constexpr int kEffect = 0;
constexpr int kFilter = 1;

std::string TestServerProgram() { return std::string(VOCILEX_STAGE_DIR) + "/VocilexTstSrv"; }
std::string StagedPlugin(const char* name) { return std::string(VOCILEX_STAGE_DIR) + "/Effects/" + name + ".so"; }

// Asks the session bus which process owns the test server's name; 0 means that nobody owns it, so
// no test server is running.
int TestServerPid() {
  const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(QLatin1String(kTestServerBusName));
  return pid.isValid() ? static_cast<int>(pid.value()) : 0;
}

// The live plug-in's current values in parameter order. The list starts empty and stays so when
// the server reports no parameters, which the tests take as the sign that nothing is loaded for
// that kind.
std::vector<float> Values(CVocilexServer& server, int kind) {
  std::vector<VstParam> params;
  server.TestVeGetParams(kind, params);
  std::vector<float> values;
  for (const VstParam& param : params) values.push_back(param.value);
  return values;
}

// The position in the list is the parameter's number: the sixth value given here becomes parameter
// 5.
std::vector<VstParam> Params(std::initializer_list<float> values) {
  std::vector<VstParam> params;
  for (float value : values) params.push_back({value, {}});
  return params;
}

// An entry without parameter values and without an equalizer; the filter stays empty unless it is
// given. Tests that need stored values add them afterwards.
VoiceEffectInfo Effect(const std::string& name, const std::string& effect, const std::string& filter = {}) {
  VoiceEffectInfo info;
  info.name = name;
  info.effect.vst = effect;
  info.filter.vst = filter;
  return info;
}

// Gives each test its own configuration, plug-in folders and registered test server. A test fills
// entry_, saved_ and working_ first and calls Open() after that, because the dialog gets pointers
// to them and loads the entry's plug-ins while it opens.
class EffectEditorTest : public testing::OptionsTest {
 protected:
  // Bravulon goes into two kind folders on purpose: the dialog lists and deletes by kind, so the
  // tests can tell the effect file from the filter file of the same name. The configuration is
  // written before LoadAll() so that both records start from it.
  void SetUp() override {
    LoadResStrings();
    SetVstCheckProgram(std::string(VOCILEX_STAGE_DIR) + "/VocilexVstCheck");
    WriteConfig("[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n");
    fs::create_directories(home_.File("Effects"));
    fs::create_directories(home_.File("Filters"));
    fs::copy_file(StagedPlugin("Lurvane"), home_.File("Effects/Lurvane.so"));
    fs::copy_file(StagedPlugin("Bravulon"), home_.File("Effects/Bravulon.so"));
    fs::copy_file(StagedPlugin("Bravulon"), home_.File("Filters/Bravulon.so"));
    ASSERT_EQ(e2e::RunProgram(TestServerProgram(), {"/RegServer"}, home_.Path()), 0);
    saved_.LoadAll();
    working_.LoadAll();
  }
  // The order matters: the dialog still uses the server client, so it goes first, then the
  // client's test object, then the server process, and the registration last.
  void TearDown() override {
    dialog_.reset();
    server_.TestCloseObject();
    // The check for a positive pid is needed because kill() with 0 signals the caller's whole
    // process group, which would end the test itself.
    if (const int pid = TestServerPid(); pid > 0) ::kill(pid, SIGKILL);
    EXPECT_EQ(e2e::RunProgram(TestServerProgram(), {"/UnregServer"}, home_.Path()), 0);
  }

  // Opens the dialog and waits until its live test runs.
  CEditEffect& Open(bool isNew) {
    dialog_ = std::make_unique<CEditEffect>(nullptr, isNew, &entry_, &saved_, &working_, server_);
    dialog_->show();
    // EXPECT and not ASSERT, since a gtest ASSERT can only stand in a function that returns void.
    // After a timeout the test therefore goes on with a dialog that has not started.
    EXPECT_TRUE(TurnEventsUntil([this] { return dialog_->Started(); }, 20000));
    return *dialog_;
  }
  // Does what a user does to choose a plug-in: select it in the list, press the use button, wait
  // for the load. It also returns normally when the load failed, so the caller checks the result.
  // A failed ASSERT leaves only this helper, not the test.
  void Use(int kind, const QString& name) {
    const CEditEffect::KindControls& c = dialog_->Kind(kind);
    const QList<QListWidgetItem*> found = c.list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    c.list->setCurrentItem(found.first());
    // click() on a disabled button does nothing, so without this check the wait below would end at
    // once and the plug-in would seem to have been chosen.
    ASSERT_TRUE(c.use->isEnabled());
    c.use->click();
    // The dialog goes on answering while the plug-in loads; the user waits for its controls.
    ASSERT_TRUE(TurnEventsUntil([this] { return !dialog_->LoadPending(); }, 20000));
  }

  // The dialog holds references and pointers to the members above it. It is declared last so that
  // it is destroyed first, even if TearDown() did not reset it.
  CVocilexServer server_;
  IniConfig saved_;
  IniConfig working_;
  VoiceEffectInfo entry_;
  std::unique_ptr<CEditEffect> dialog_;
};

TEST_F(EffectEditorTest, NewEffectIsBuiltFromChosenPlugInsAndTheValuesSetInTheirEditors) {
  CEditEffect& dialog = Open(true);
  EXPECT_TRUE(dialog.NameEdit()->text().isEmpty());
  EXPECT_TRUE(dialog.Kind(kEffect).inUse->text().isEmpty());
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  // Lurvane and Bravulon, the two files that SetUp() put into the Effects folder.
  EXPECT_EQ(dialog.Kind(kEffect).list->count(), 2);
  // A new entry names no filter, so the filter's box is off and its controls are disabled until
  // the box is clicked below.
  EXPECT_FALSE(dialog.Kind(kFilter).list->isEnabled());

  Use(kEffect, "Lurvane");
  EXPECT_EQ(dialog.Kind(kEffect).inUse->text(), "Lurvane");
  EXPECT_FALSE(dialog.OkButton()->isEnabled());  // no name yet
  dialog.NameEdit()->setText("Chipmunk");
  EXPECT_TRUE(dialog.OkButton()->isEnabled());

  dialog.Kind(kFilter).useBox->click();
  Use(kFilter, "Bravulon");
  // What the user turns in the plug-in's editor reaches the server; OK reads it back.
  std::vector<VstParam> changed;
  // The server has no display here, so setting the values through the client stands for turning a
  // control. The dialog is not told about it: OK can only know 0.75 by asking the server.
  server_.TestVeGetParams(kEffect, changed);
  ASSERT_GT(changed.size(), 5u);
  changed[5].value = 0.75f;
  server_.TestVeSetParams(kEffect, changed);

  dialog.OkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(entry_.name, "Chipmunk");
  EXPECT_EQ(entry_.effect.vst, "Lurvane");
  ASSERT_EQ(entry_.effect.params.size(), changed.size());
  EXPECT_FLOAT_EQ(entry_.effect.params[5].value, 0.75f);
  EXPECT_EQ(entry_.filter.vst, "Bravulon");
  // Nobody touched the filter's values, yet they are stored too: OK takes the current values of
  // each plug-in in use, not only the changed ones.
  EXPECT_FALSE(entry_.filter.params.empty());
  EXPECT_TRUE(entry_.equalizer.vst.empty());
  // Closing unloads the live test.
  EXPECT_TRUE(Values(server_, kEffect).empty());
  // The streamed front() is evaluated only when the expectation fails, so it is not reached with
  // an empty list.
  EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
}

TEST_F(EffectEditorTest, ExistingEffectLoadsWithItsValuesAndAMissingFilterStaysOff) {
  entry_ = Effect("Octave", "lurvane", "Gone");  // the stored name's case does not matter
  entry_.effect.params = Params({0.5f, 0.5f, 0, 0, 0, 0.75f});
  CEditEffect& dialog = Open(false);
  EXPECT_EQ(dialog.NameEdit()->text(), "Octave");
  EXPECT_EQ(dialog.Kind(kEffect).inUse->text(), "lurvane");
  // The six stored values must come back from the running plug-in unchanged, 0.75 for parameter 5
  // among them. This shows that they were sent along with the load and did not just stay in the
  // entry.
  EXPECT_EQ(Values(server_, kEffect), std::vector<float>({0.5f, 0.5f, 0, 0, 0, 0.75f}));
  // No file called Gone is in the Filters folder, so the dialog opens with the filter's box off,
  // as if the entry had none, and the effect alone is enough for OK.
  EXPECT_FALSE(dialog.Kind(kFilter).useBox->isChecked());
  EXPECT_TRUE(dialog.Kind(kFilter).inUse->text().isEmpty());
  EXPECT_TRUE(Values(server_, kFilter).empty());
  EXPECT_TRUE(dialog.OkButton()->isEnabled());

  // F1 opens the dialog's help page.
  fs::copy(std::string(VOCILEX_SOURCE_DIR) + "/help", home_.File("help"), fs::copy_options::recursive);
  // The help file is given by its .chm name, but the page opened is an HTML file in the folder of
  // the same base name, which is why the help folder is copied into the home folder first.
  SetHelpFile("vocilex_en.chm");
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &f1);
  ASSERT_EQ(seam_.urls.size(), 1u);
  EXPECT_NE(seam_.urls[0].find("help/vocilex_en/effects.html"), std::string::npos) << seam_.urls[0];
}

TEST_F(EffectEditorTest, FilterSwitchedOffAndOnComesBackWithItsValuesAndOffStoresNoFilter) {
  entry_ = Effect("Radio", "Lurvane", "Bravulon");
  CEditEffect& dialog = Open(false);
  QCheckBox* useFilter = dialog.Kind(kFilter).useBox;
  ASSERT_TRUE(useFilter->isChecked());
  std::vector<VstParam> tuned;
  server_.TestVeGetParams(kFilter, tuned);
  ASSERT_FALSE(tuned.empty());
  // Picks a value on the other side of 0.5 so that it surely differs from the present one: 0.6
  // becomes 0.125, and 0.5 becomes 0.875. Both are exact in binary, so the comparison by equality
  // below is sound.
  tuned[0].value = tuned[0].value > 0.5f ? 0.125f : 0.875f;
  server_.TestVeSetParams(kFilter, tuned);
  // Read back from the server instead of taken from tuned, so that the later comparison uses what
  // the plug-in itself reports.
  const std::vector<float> tunedValues = Values(server_, kFilter);

  // Switching off is expected to have unloaded the filter by the time click() returns. Switching
  // on again queues a load, so that one has to be waited for.
  useFilter->click();
  EXPECT_TRUE(Values(server_, kFilter).empty());
  EXPECT_FALSE(dialog.Kind(kFilter).list->isEnabled());
  useFilter->click();
  ASSERT_TRUE(TurnEventsUntil([&] { return !dialog.LoadPending(); }, 20000));
  EXPECT_EQ(Values(server_, kFilter), tunedValues);

  // The third click leaves the filter off. Its tuned values may still be remembered for another
  // switch, but OK must store neither the name nor the values.
  useFilter->click();
  dialog.OkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(entry_.filter.vst.empty());
  EXPECT_TRUE(entry_.filter.params.empty());
}

TEST_F(EffectEditorTest, RenameOntoAnotherEffectIsRefusedKeepingTheNameIsNot) {
  working_.voiceEffects = {Effect("Robot", "Lurvane"), Effect("Radio", "Lurvane")};
  // The entry is a copy of the second effect, so its own name is also in the working list. The
  // check for duplicates has to let that name pass.
  entry_ = working_.voiceEffects[1];
  CEditEffect& dialog = Open(false);
  // Differs from the first effect's name only in case, so names are compared without regard to it.
  // The refusal leaves the dialog open and the entry as it was.
  dialog.NameEdit()->setText("ROBOT");
  dialog.OkButton()->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(seam_.Shown("An effect with the name \"ROBOT\" already exists."));
  EXPECT_EQ(entry_.name, "Radio");

  dialog.NameEdit()->setText("Radio");
  dialog.OkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(EffectEditorTest, PlugInThatFailsToLoadIsReportedAndNotUsed) {
  // The lists go by file name, so both files can be chosen although neither holds a plug-in; the
  // fault shows only when the load is tried.
  testing::WriteWholeFile(home_.File("Effects/Broken.so"), "not a plug-in");
  testing::WriteWholeFile(home_.File("Filters/Broken.so"), "");
  CEditEffect& dialog = Open(true);
  dialog.NameEdit()->setText("Broken voice");
  Use(kEffect, "Broken");
  EXPECT_TRUE(seam_.Shown("Error loading VST plug-in: " + home_.File("Effects/Broken.so")));
  EXPECT_TRUE(dialog.Kind(kEffect).inUse->text().isEmpty());
  // The name is already set, so OK can only be disabled for want of a loaded effect.
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  EXPECT_TRUE(Values(server_, kEffect).empty());

  // A filter that fails is not stored with the effect that loads.
  dialog.Kind(kFilter).useBox->click();
  // The filter's box stays on after the failed load. OK must go by what has loaded, not by the
  // box, and store no filter name.
  Use(kFilter, "Broken");
  EXPECT_TRUE(dialog.Kind(kFilter).inUse->text().isEmpty());
  Use(kEffect, "Lurvane");
  ASSERT_TRUE(dialog.OkButton()->isEnabled());
  dialog.OkButton()->click();
  EXPECT_EQ(entry_.effect.vst, "Lurvane");
  EXPECT_TRUE(entry_.filter.vst.empty());
}

TEST_F(EffectEditorTest, PlugInOfAServiceSlotIsKeptWhileTheServiceRunsAndOtherwiseForgottenEverywhere) {
  // Slot 0 plays Radio, with Bravulon as its filter, and slot 1 plays Deep, with Bravulon as its
  // effect. Deleting the effect file may therefore touch Deep only.
  saved_.voiceEffects = {Effect("Radio", "Lurvane", "Bravulon"), Effect("Deep", "Bravulon")};
  saved_.effectNames = {"Radio", "Deep", ""};
  saved_.Save();
  working_ = saved_;
  seam_.answer = mb::kIdYes;
  CEditEffect& dialog = Open(true);
  const CEditEffect::KindControls& effects = dialog.Kind(kEffect);
  {
    // Plays the running service until the end of this block. While it is there, the delete is
    // refused because slot 1 uses the plug-in, even though the seam answers Yes to every question.
    testing::RecordingService service;
    effects.list->setCurrentItem(effects.list->findItems("Bravulon", Qt::MatchExactly).first());
    effects.remove->click();
    EXPECT_TRUE(seam_.Shown("This plug-in is currently in use."));
    EXPECT_TRUE(fs::exists(home_.File("Effects/Bravulon.so")));
  }
  // The client notices the end of the service through events. Without the wait the second delete
  // could still be refused.
  ASSERT_TRUE(TurnEventsUntil([this] { return !server_.IsConnected(); }));
  effects.list->setCurrentItem(effects.list->findItems("Bravulon", Qt::MatchExactly).first());
  effects.remove->click();
  EXPECT_FALSE(fs::exists(home_.File("Effects/Bravulon.so")));
  EXPECT_EQ(effects.list->count(), 1);
  // Both records lose the slot name and the effect's plug-in name, but the entry itself stays in
  // the list, as index 1 is still valid. The filter of the same name belongs to another folder and
  // is kept.
  for (IniConfig* config : {&saved_, &working_}) {
    EXPECT_EQ(config->effectNames[1], "");
    EXPECT_EQ(config->voiceEffects[1].effect.vst, "");
    EXPECT_EQ(config->voiceEffects[0].filter.vst, "Bravulon");  // another kind's file
  }
  // Read from disk: the delete saves the saved record at once, without waiting for OK in this
  // dialog or in the options sheet.
  IniConfig reread;
  reread.LoadAll();
  EXPECT_EQ(reread.effectNames[1], "");
}

TEST_F(EffectEditorTest, ImportOverAnExistingNameAsksThenReplacesTheFileAndForgetsItsSettings) {
  saved_.voiceEffects = {Effect("Robot", "Lurvane")};
  // One stored value, so that the test can see it go when the plug-in is replaced.
  saved_.voiceEffects[0].effect.params = Params({0.25f});
  saved_.effectNames = {"Robot", "", ""};
  saved_.Save();
  working_ = saved_;
  CEditEffect& dialog = Open(true);
  // Another plug-in under the name of one that is there, told apart by its size, and a file of
  // that name that is no plug-in at all.
  fs::create_directories(home_.File("new"));
  fs::copy_file(StagedPlugin("Bravulon"), home_.File("new/Lurvane.so"));
  fs::create_directories(home_.File("broken"));
  testing::WriteWholeFile(home_.File("broken/Lurvane.so"), "not a plug-in");
  const auto lurvaneSize = fs::file_size(home_.File("Effects/Lurvane.so"));
  const auto replacementSize = fs::file_size(home_.File("new/Lurvane.so"));
  // The sizes are what tells the old file from the new one below; if they were equal, those checks
  // would prove nothing.
  ASSERT_NE(lurvaneSize, replacementSize);
  // Runs one import of a file called Lurvane.so with the given answer to the replace question. The
  // texts are cleared first so that the later count covers this import alone.
  const auto import = [&](const std::string& file, int answer) {
    seam_.texts.clear();
    seam_.answer = answer;
    seam_.fileAnswers.push_back(file);
    dialog.Kind(kEffect).import->click();
    EXPECT_TRUE(seam_.Shown("A VST plug-in named \"Lurvane\" already exists.")) << file;
  };
  // Looks at the file on disk and at the working record, so a change that was saved too early
  // shows as well as one made only in memory.
  const auto robotUsesLurvane = [&] {
    IniConfig reread;
    reread.LoadAll();
    return reread.voiceEffects.at(0).effect.vst == "Lurvane" && reread.effectNames[0] == "Robot" &&
           working_.voiceEffects.at(0).effect.vst == "Lurvane" && working_.effectNames[0] == "Robot";
  };

  // No, or a replacement that does not load: the old file and every use of it stay.
  import(home_.File("new/Lurvane.so"), mb::kIdNo);
  EXPECT_EQ(fs::file_size(home_.File("Effects/Lurvane.so")), lurvaneSize);
  EXPECT_TRUE(robotUsesLurvane());
  import(home_.File("broken/Lurvane.so"), mb::kIdYes);
  // Yes was answered, but the check of the new file comes before the old one is given up, so a
  // broken replacement costs the user nothing.
  EXPECT_EQ(seam_.texts.size(), 2u);  // the question and why the file was refused
  EXPECT_EQ(fs::file_size(home_.File("Effects/Lurvane.so")), lurvaneSize);
  EXPECT_TRUE(robotUsesLurvane());

  // Yes: the new file takes the place, and the old plug-in's settings go as with a delete.
  import(home_.File("new/Lurvane.so"), mb::kIdYes);
  EXPECT_EQ(fs::file_size(home_.File("Effects/Lurvane.so")), replacementSize);
  EXPECT_EQ(dialog.Kind(kEffect).list->count(), 2);
  IniConfig reread;
  reread.LoadAll();
  // The old values would mean nothing to a different plug-in, so the name, the values and the slot
  // are cleared in both records and on disk.
  for (IniConfig* config : {&saved_, &working_, &reread}) {
    EXPECT_EQ(config->voiceEffects.at(0).effect.vst, "");
    EXPECT_TRUE(config->voiceEffects.at(0).effect.params.empty());
    EXPECT_EQ(config->effectNames[0], "");
  }

  // A new name is copied in after its check.
  fs::copy_file(StagedPlugin("Lurvane"), home_.File("new/Echo.so"));
  // Does not go through the import helper above, which expects the replace question: Echo is new
  // to the Filters folder, so none is asked. With Bravulon the list then holds two.
  seam_.fileAnswers.push_back(home_.File("new/Echo.so"));
  dialog.Kind(kFilter).import->click();
  EXPECT_EQ(dialog.Kind(kFilter).list->count(), 2);
  EXPECT_TRUE(fs::exists(home_.File("Filters/Echo.so")));
}

TEST_F(EffectEditorTest, NameTakesWhatTheConfigurationKeepsAndSaysWhenItIsLonger) {
  CEditEffect& dialog = Open(true);
  QLabel* tooLong = dialog.findChild<QLabel*>("nameTooLong");
  ASSERT_NE(tooLong, nullptr);
  dialog.NameEdit()->setText("Chipmunk");
  Use(kEffect, "Lurvane");
  ASSERT_TRUE(TurnEventsUntil([&] { return dialog.OkButton()->isEnabled(); }));

  // The limit counts characters, not bytes: 1023 of these take 2046 bytes in UTF-8 and are
  // accepted, while one character more is refused.
  const QString longest(1023, QChar(0x00E9));  // a two-byte character in the files
  dialog.NameEdit()->setText(longest + "x");
  EXPECT_EQ(dialog.NameEdit()->text().size(), 1024);  // nothing cut without a word
  EXPECT_TRUE(tooLong->isVisibleTo(&dialog));
  EXPECT_NE(tooLong->text().indexOf("1023"), -1);
  EXPECT_FALSE(dialog.OkButton()->isEnabled());

  dialog.NameEdit()->setText(longest);
  EXPECT_FALSE(tooLong->isVisibleTo(&dialog));
  dialog.OkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Stores the entry as the voice effects page would, then reads it again, to show that the
  // longest name the dialog accepts survives the file uncut, in the effect and in the slot.
  working_.voiceEffects.push_back(entry_);
  working_.effectNames[0] = entry_.name;
  working_.Save();
  IniConfig reread;
  reread.LoadAll();
  ASSERT_EQ(reread.voiceEffects.size(), 1u);
  EXPECT_EQ(reread.voiceEffects[0].name, longest.toStdString());
  EXPECT_EQ(reread.effectNames[0], longest.toStdString());
}

TEST_F(EffectEditorTest, TestServerThatDiesIsReportedAndRestartedWithTheChosenPlugIns) {
  entry_ = Effect("Octave", "Lurvane");
  entry_.effect.params = Params({0.5f, 0.5f, 0, 0, 0, 0.75f});
  CEditEffect& dialog = Open(false);
  const int firstPid = TestServerPid();
  ASSERT_GT(firstPid, 0);
  // Set before the kill, since the dialog asks its question from within the event loop that the
  // next line turns.
  seam_.answer = mb::kIdYes;
  ::kill(firstPid, SIGKILL);
  ASSERT_TRUE(TurnEventsUntil([this] { return seam_.Shown("The effect test server has stopped."); }, 10000));
  EXPECT_TRUE(seam_.Shown("Restart the effect test server?"));
  EXPECT_NE(TestServerPid(), firstPid);
  ASSERT_TRUE(TurnEventsUntil([&] { return !dialog.LoadPending(); }, 20000));
  // The new process knows nothing of the old one, so these values must have been sent again by the
  // dialog along with the plug-in.
  EXPECT_EQ(Values(server_, kEffect), std::vector<float>({0.5f, 0.5f, 0, 0, 0, 0.75f}));

  // Declined: the dialog keeps what the user chose, and OK stores the entry's values.
  seam_.answer = mb::kIdNo;
  // Without this the message from the first stop would satisfy the next wait at once.
  seam_.texts.clear();
  ::kill(TestServerPid(), SIGKILL);
  ASSERT_TRUE(TurnEventsUntil([this] { return seam_.Shown("The effect test server has stopped."); }, 10000));
  dialog.OkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(entry_.effect.vst, "Lurvane");
  // With no server left to ask, OK falls back on the six values that the entry came with instead
  // of storing an empty list.
  EXPECT_EQ(entry_.effect.params.size(), 6u);
  EXPECT_EQ(TestServerPid(), 0);  // closing did not start a new one
}

// Each pair is a window and its height. The x is the dialog's right edge, 100 + 600 = 700. The
// first editor starts one pixel below the dialog's top, at 51; the others start at the top plus
// the heights above them, 50 + 200 = 250 and 250 + 150 = 400.
TEST(EditorStackingTest, EditorsStackDownTheRightEdgeInKindOrder) {
  const QRect dialog(100, 50, 600, 400);
  const std::vector<QPoint> positions = StackPositions(dialog, {{11, 200}, {12, 150}, {13, 90}});
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[0], QPoint(700, 51));
  EXPECT_EQ(positions[1], QPoint(700, 250));
  EXPECT_EQ(positions[2], QPoint(700, 400));
  EXPECT_TRUE(StackPositions(dialog, {}).empty());
}

// The lightest grey of the text of the next message box that `show` opens; the box is closed.
int NextBoxTextGrey(const std::function<void()>& show) {
  // Stays at -1 when the box has no text label, which the caller can tell from a real grey of 0 to
  // 255.
  int grey = -1;
  // show() does not return while its box is open, so the look has to happen from a timer that
  // fires inside the box's own event loop.
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // No box yet, or one not drawn yet: the timer simply tries again at its next tick.
    if (box == nullptr || !box->isVisible()) return;
    look.stop();
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      const QImage text = label->grab().toImage();
      for (int y = 0; y < text.height(); ++y) {
        for (int x = 0; x < text.width(); ++x) grey = std::max(grey, qGray(text.pixel(x, y)));
      }
    }
    // Ends the box's event loop so that show() returns. The result 0 stands for no button.
    box->done(0);
  });
  look.start(20);
  show();
  return grey;
}

// A box over the editor draws its text as boxes do everywhere else, not in the editor's label grey.
TEST_F(EffectEditorTest, ABoxOverTheEditorDrawsItsTextAsEverywhere) {
  ApplyProgramLook();
  // Takes away the seam that records messages instead of showing them; this test needs real boxes
  // on the screen to measure.
  InstallGuiSeam(nullptr);
  // The clash of names is only the means to make the editor open a box of its own.
  working_.voiceEffects = {Effect("Robot", "Lurvane"), Effect("Radio", "Lurvane")};
  entry_ = working_.voiceEffects[1];
  CEditEffect& dialog = Open(false);
  const int elsewhere = NextBoxTextGrey(
      [] { VcxMessageBox(kNoOwnerWindow, mb::kIconError, "An effect with that name already exists."); });
  dialog.NameEdit()->setText("ROBOT");
  const int overEditor = NextBoxTextGrey([&] { dialog.OkButton()->click(); });
  // Guards the comparison below, which would prove little if no text had been found in the
  // reference box.
  ASSERT_GT(elsewhere, 0);
  // The margin of 8 allows for small differences in drawing but not for the wrong colour: by qGray
  // the style sheet's label grey #9BA3AE is 161, and its box text colour #E7E9EC is 232.
  EXPECT_GE(overEditor, elsewhere - 8) << "elsewhere " << elsewhere;
}

}  // namespace
}  // namespace vocilex

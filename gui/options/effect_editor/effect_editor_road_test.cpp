// The effect editor on a real X server (a private Xvfb) with the real effect test server and
// the real voice service, black box where it counts: the plug-ins play live through the test
// server onto the test speaker, their editor windows open in the test server's process and
// stand beside the dialog, a parameter turned in an editor window ends up in voiceeffects.ini,
// and the service then plays the saved effect on the virtual microphone.
//
// Leaves build/screenshots/effect-editor.png (scripts/effect-editor-screenshot.sh commits it).
#include <gtest/gtest.h>

#include <signal.h>

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/config/ini_config.h"
#include "gui/options/data_files/picture_chooser.h"
#include "gui/options/data_files/vst_load_check.h"
#include "gui/options/effect_editor/editor_stacking.h"
#include "gui/options/effect_editor/effect_editor.h"
#include "gui/options/sheet/testing/options_test_support.h"
#include "gui/shell/vocilex_server_client.h"
#include "service/dbus/bus_names.h"
#include "service/e2e/service_fixture.h"
#include "testserver/testing/command_output.h"
#include "testserver/testing/xvfb_display.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;
using testing::TurnEvents;
using testing::TurnEventsUntil;

constexpr int kEffect = 0;
constexpr int kFilter = 1;
constexpr int kPitch = 5;  // Lurvane's pitch: 0.5 unchanged, 0.75 an octave up

// The X server and the application on it, made before the first test and kept until the last.
class XEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    display_ = std::make_unique<testing::XvfbDisplay>();
    ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "vocilex-effect-editor-road-test";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override {
    application_.reset();
    display_.reset();
  }

 private:
  std::unique_ptr<testing::XvfbDisplay> display_;
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const kXEnvironment = ::testing::AddGlobalTestEnvironment(new XEnvironment);

std::string Stage(const std::string& relative) { return std::string(VOCILEX_STAGE_DIR) + "/" + relative; }

std::string Shell(const std::string& command) { return testing::CommandOutput(command); }

// A window's position and size on the screen, as the X server has it.
QRect WindowGeometry(WindowHandle window) {
  const std::string shell = Shell("xdotool getwindowgeometry --shell " + std::to_string(window));
  int x = 0, y = 0, width = 0, height = 0;
  for (const char* line = shell.c_str(); *line != '\0';) {
    std::sscanf(line, "X=%d", &x);
    std::sscanf(line, "Y=%d", &y);
    std::sscanf(line, "WIDTH=%d", &width);
    std::sscanf(line, "HEIGHT=%d", &height);
    const char* next = std::strchr(line, '\n');
    if (next == nullptr) break;
    line = next + 1;
  }
  return QRect(x, y, width, height);
}

int BusOwnerPid(const char* name) {
  const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(QLatin1String(name));
  return pid.isValid() ? static_cast<int>(pid.value()) : 0;
}

class EffectEditorRoadTest : public testing::OptionsTest {
 protected:
  void SetUp() override {
    LoadResStrings();
    SetVstCheckProgram(Stage("VocilexVstCheck"));
    WriteConfig(
        "[sys]\nwizard=1\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n"
        "[monitors]\nmonitorOn=0\n");
    for (const char* folder : {"Effects", "Filters", "Equalizers", "emoticsounds", "backsounds"}) {
      fs::create_directories(home_.File(folder));
    }
    fs::copy_file(Stage("Effects/Lurvane.so"), home_.File("Effects/Lurvane.so"));
    fs::copy_file(Stage("Effects/Bravulon.so"), home_.File("Effects/Bravulon.so"));
    fs::copy(Stage("pictures"), home_.File("pictures"), fs::copy_options::recursive);
    ASSERT_EQ(e2e::RunProgram(Stage("VocilexTstSrv"), {"/RegServer"}, home_.Path()), 0);
    ASSERT_EQ(e2e::RunProgram(Stage("VocilexServer"), {"/RegServer"}, home_.Path()), 0);
    saved_.LoadAll();
    working_.LoadAll();
  }
  void TearDown() override {
    server_.TestCloseObject();
    for (const char* name : {kTestServerBusName, kServerBusName}) {
      if (const int pid = BusOwnerPid(name); pid > 0) {
        ::kill(pid, SIGTERM);
        EXPECT_TRUE(TurnEventsUntil([pid] { return !e2e::ProcessAlive(pid); }, 10000)) << name;
      }
    }
    EXPECT_EQ(e2e::RunProgram(Stage("VocilexTstSrv"), {"/UnregServer"}, home_.Path()), 0);
    EXPECT_EQ(e2e::RunProgram(Stage("VocilexServer"), {"/UnregServer"}, home_.Path()), 0);
  }

  void Use(CEditEffect& dialog, int kind, const QString& name) {
    const CEditEffect::KindControls& c = dialog.Kind(kind);
    const QList<QListWidgetItem*> found = c.list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    c.list->setCurrentItem(found.first());
    c.use->click();
    // The dialog goes on answering while the plug-in loads; the user waits for its controls.
    ASSERT_TRUE(TurnEventsUntil([&] { return !dialog.LoadPending(); }, 20000));
  }

  CVocilexServer server_;
  IniConfig saved_;
  IniConfig working_;
};

TEST_F(EffectEditorRoadTest, BuildsAVoiceEffectPlayedLiveWithItsEditorsAndTheServicePlaysWhatWasSaved) {
  // A plain desktop behind the windows.
  QWidget desktop;
  desktop.setGeometry(0, 0, 1280, 800);
  desktop.setStyleSheet(QStringLiteral("background: #101216;"));
  desktop.show();
  VoiceEffectInfo entry;
  CEditEffect dialog(nullptr, true, &entry, &saved_, &working_, server_);
  dialog.move(24, 40);
  dialog.show();
  ASSERT_TRUE(TurnEventsUntil([&] { return dialog.Started(); }, 20000));
  ASSERT_TRUE(seam_.texts.empty()) << seam_.texts.front();

  // A picture from the chooser shows at once.
  QTimer::singleShot(500, [] {
    auto* chooser = dynamic_cast<COpenPicDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    const QList<QListWidgetItem*> found = chooser->List()->findItems("octave_up", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    chooser->List()->setCurrentItem(found.first());
    for (QPushButton* button : chooser->findChildren<QPushButton*>()) {
      if (button->text() == "OK") button->click();
    }
  });
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == "Set Picture...") button->click();
  }
  EXPECT_EQ(entry.pic, "octave_up");
  EXPECT_FALSE(dialog.PicturePreview()->pixmap().isNull());

  // The filter comes in through the dialog's import, from the effects folder.
  dialog.NameEdit()->setText("Chipmunk radio");
  Use(dialog, kEffect, "Lurvane");
  dialog.Kind(kFilter).useBox->click();
  seam_.fileAnswers.push_back(home_.File("Effects/Bravulon.so"));
  dialog.Kind(kFilter).import->click();
  ASSERT_TRUE(fs::exists(home_.File("Filters/Bravulon.so"))) << (seam_.texts.empty() ? "" : seam_.texts.front());
  Use(dialog, kFilter, "Bravulon");
  ASSERT_TRUE(seam_.texts.empty()) << seam_.texts.front();

  // Both editors open in the test server's process and stand along the dialog's right edge.
  WindowHandle editors[2] = {0, 0};
  ASSERT_TRUE(TurnEventsUntil(
      [&] {
        for (int kind : {kEffect, kFilter}) editors[kind] = server_.TestVeCfgHWND(kind);
        return editors[0] != 0 && editors[1] != 0;
      },
      10000));
  const QRect frame = dialog.frameGeometry();
  QRect effectEditor, filterEditor;
  EXPECT_TRUE(TurnEventsUntil(
      [&] {
        effectEditor = WindowGeometry(editors[kEffect]);
        filterEditor = WindowGeometry(editors[kFilter]);
        return effectEditor.x() == frame.x() + frame.width() && filterEditor.x() == effectEditor.x();
      },
      5000))
      << effectEditor.x() << " " << filterEditor.x() << " " << frame.x() + frame.width();
  EXPECT_EQ(effectEditor.y(), frame.y() + 1);
  EXPECT_EQ(filterEditor.y(), effectEditor.y() + effectEditor.height() - 1);
  // They follow the dialog when it moves.
  dialog.move(48, 60);
  EXPECT_TRUE(TurnEventsUntil(
      [&] {
        const QRect moved = dialog.frameGeometry();
        return WindowGeometry(editors[kEffect]).topLeft() == QPoint(moved.x() + moved.width(), moved.y() + 1);
      },
      5000));
  dialog.move(24, 40);
  ASSERT_TRUE(
      TurnEventsUntil([&] { return WindowGeometry(editors[kEffect]).topLeft() == effectEditor.topLeft(); }, 5000));

  // The user drags the pitch slider up in the effect's own editor window.
  std::vector<VstParam> params;
  server_.TestVeGetParams(kEffect, params);
  ASSERT_GT(params.size(), size_t{kPitch});
  const float pitchBefore = params[kPitch].value;
  const int x = effectEditor.x() + 137, y = effectEditor.y() + 99;
  Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 sleep 0.2 mousemove " +
        std::to_string(x) + " " + std::to_string(y - 12) + " sleep 0.2 mouseup 1");
  EXPECT_TRUE(TurnEventsUntil(
      [&] {
        server_.TestVeGetParams(kEffect, params);
        return params[kPitch].value > pitchBefore;
      },
      5000));
  EXPECT_TRUE(server_.TestVeIsChanged(kEffect));

  // An octave up, exactly, heard live on the test speaker through the effect and the filter.
  params[kPitch].value = 0.75f;
  server_.TestVeSetParams(kEffect, params);
  TurnEvents(300);
  const std::vector<int16_t> heard = e2e::RecordWhilePlaying("test_speaker.monitor", 330, 0.3, 2500, 2700);
  const double octave = e2e::SteadyAmplitude(heard, 660);
  const double original = e2e::SteadyAmplitude(heard, 330);
  EXPECT_GT(octave, 0.01);
  EXPECT_GT(octave, 3 * original) << octave << " " << original;
  std::printf("live test on the test speaker: 660 Hz at %.4f, 330 Hz at %.4f of full scale\n", octave, original);

  TurnEvents(500);  // the editors follow the values
  const std::string shot = std::string(VOCILEX_BINARY_DIR) + "/screenshots/effect-editor.png";
  fs::create_directories(fs::path(shot).parent_path());
  const QRect all = frame.united(effectEditor).united(filterEditor).adjusted(-16, -16, 16, 16);
  Shell("import -window root -crop " + std::to_string(all.width()) + "x" + std::to_string(all.height()) + "+" +
        std::to_string(all.x()) + "+" + std::to_string(all.y()) + " +repage '" + shot + "'");
  EXPECT_TRUE(fs::exists(shot));

  // OK takes the values from the editors; the voice effects page would store the entry.
  dialog.OkButton()->click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(entry.effect.vst, "Lurvane");
  ASSERT_GT(entry.effect.params.size(), size_t{kPitch});
  EXPECT_FLOAT_EQ(entry.effect.params[kPitch].value, 0.75f);
  EXPECT_EQ(entry.filter.vst, "Bravulon");
  working_.voiceEffects.push_back(entry);
  working_.effectNames[0] = entry.name;
  ASSERT_TRUE(working_.Save());
  const std::string stored = testing::ReadWholeFile(home_.File("voiceeffects.ini"));
  EXPECT_NE(stored.find("name=Chipmunk radio"), std::string::npos) << stored;
  EXPECT_NE(stored.find("param_5=0.75"), std::string::npos) << stored;

  // The service plays the saved effect on the virtual microphone.
  CVocilexServer& service = GetServer();
  ASSERT_TRUE(QDBusConnection::sessionBus().registerService(QLatin1String(kGuiBusName)));
  ASSERT_TRUE(service.Open(kNoOwnerWindow));
  ASSERT_TRUE(TurnEventsUntil([&] { return service.SrvIsWorking(); }, 20000));
  service.CliStart();
  service.EffectSetActive(0);
  const std::vector<int16_t> played = e2e::RecordVirtualMicrophoneWhilePlaying(330, 0.3, 2500, 2700);
  const double playedOctave = e2e::SteadyAmplitude(played, 660);
  const double playedOriginal = e2e::SteadyAmplitude(played, 330);
  EXPECT_GT(playedOctave, 3 * playedOriginal);
  std::printf("service on the virtual microphone: 660 Hz at %.4f, 330 Hz at %.4f of full scale\n", playedOctave,
              playedOriginal);
  service.CliClose();
  QDBusConnection::sessionBus().unregisterService(QLatin1String(kGuiBusName));
}

// A plug-in that faults while it loads: the test server's box comes up over the dialog, which
// goes on answering the user all the while; the plug-in is then not used, and choosing it again
// shows the server's box again.
TEST_F(EffectEditorRoadTest, APlugInThatFaultsWhileLoadingLeavesTheDialogAnsweringAndIsNotUsed) {
  fs::copy_file(VST_FAULT_OPEN_FIXTURE, home_.File("Effects/Kaputt.so"));
  VoiceEffectInfo entry;
  CEditEffect dialog(nullptr, true, &entry, &saved_, &working_, server_);
  dialog.move(24, 40);
  dialog.show();
  ASSERT_TRUE(TurnEventsUntil([&] { return dialog.Started(); }, 20000));
  const CEditEffect::KindControls& effects = dialog.Kind(kEffect);
  const auto serverBox = [] { return Shell("xdotool search --name '^Vocilex$' 2>/dev/null | head -1"); };

  for (int attempt = 1; attempt <= 2; ++attempt) {
    seam_.texts.clear();
    effects.list->setCurrentItem(effects.list->findItems("Kaputt", Qt::MatchExactly).first());
    effects.use->click();
    std::string box;
    ASSERT_TRUE(TurnEventsUntil([&] { return !(box = serverBox()).empty(); }, 20000)) << "attempt " << attempt;
    // While the server's box is up: the dialog has said nothing over it, shows no plug-in as
    // used, and takes what the user types.
    EXPECT_TRUE(seam_.texts.empty()) << seam_.texts.front();
    EXPECT_TRUE(effects.inUse->text().isEmpty());
    const QString typed = QStringLiteral("Robot %1").arg(attempt);
    dialog.NameEdit()->clear();
    dialog.NameEdit()->setFocus();
    Shell("xdotool windowfocus " + std::to_string(dialog.winId()) + " type --delay 20 '" +
          typed.toStdString() + "'");
    EXPECT_TRUE(TurnEventsUntil([&] { return dialog.NameEdit()->text() == typed; }, 10000))
        << dialog.NameEdit()->text().toStdString();
    EXPECT_FALSE(serverBox().empty());

    // Closed: the dialog says that the plug-in could not be loaded; it cannot be saved.
    auto nextClick = std::chrono::steady_clock::now();
    ASSERT_TRUE(TurnEventsUntil(
        [&] {
          if (seam_.Shown("Error loading VST plug-in")) return true;
          if (std::chrono::steady_clock::now() >= nextClick && !serverBox().empty()) {
            testing::ClickMessageBoxButton(box);
            nextClick = std::chrono::steady_clock::now() + std::chrono::seconds(1);
          }
          return false;
        },
        20000));
    ASSERT_TRUE(TurnEventsUntil([&] { return !dialog.LoadPending(); }, 20000));
    EXPECT_TRUE(effects.inUse->text().isEmpty());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
  }
  dialog.reject();
}

}  // namespace
}  // namespace vocilex

namespace vocilex {
namespace {

TEST(EditorStackingOnX11Test, ARefusedRestackIsReportedAndTheMoveStillHappens) {
  QWidget owner, editor;
  owner.setGeometry(30, 30, 300, 200);
  editor.setGeometry(600, 500, 120, 80);
  auto* child = new QWidget(&owner);  // a window of its own, but no sibling of the editor
  child->setAttribute(Qt::WA_NativeWindow);
  owner.show();
  editor.show();
  ASSERT_TRUE(TurnEventsUntil([&] { return WindowGeometry(editor.winId()).width() == 120; }));
  const QRect frame(30, 30, 300, 200);
  EXPECT_TRUE(StackWindowsBeside(frame, owner.winId(), {editor.winId()}));
  EXPECT_TRUE(TurnEventsUntil([&] { return WindowGeometry(editor.winId()).topLeft() == QPoint(330, 31); }));

  EXPECT_FALSE(StackWindowsBeside(frame.translated(40, 20), child->winId(), {editor.winId()}));
  EXPECT_TRUE(TurnEventsUntil([&] { return WindowGeometry(editor.winId()).topLeft() == QPoint(370, 51); }));
}

}  // namespace
}  // namespace vocilex

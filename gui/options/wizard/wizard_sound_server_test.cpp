// The wizard against the private sound server of scripts/with-test-servers.sh, on Qt's
// offscreen platform: one microphone ("Test Microphone"), two (a second one made here) and
// none (the test microphone taken away for a moment). A tone played into the microphone's
// feed must move the page's oscilloscope, the test sound must reach the chosen speaker, and
// the start-up must write the choice to [soundcards] only when the wizard completes.
// With VOCILEX_SCREENSHOT_DIR set, the pages are saved there as PNG pictures.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "audio/base/string_cache.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/config/ini_config.h"
#include "audio/engine/probe/monitor_recorder.h"
#include "audio/engine/probe/signal_analysis.h"
#include "audio/engine/probe/tone_feeder.h"
#include "audio/engine/sound_devices.h"
#include "audio/engine/virtual_sound_card.h"
#include "gui/options/wizard/first_start_wizard.h"
#include "gui/options/wizard/wizard_input_page.h"
#include "gui/options/wizard/wizard_monitor_page.h"
#include "gui/options/wizard/wizard_test_support.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_app.h"
#include "gui/skin/osci.h"
#include "gui/testing/recording_seam.h"
#include "platform/pulse/pulse_devices.h"

namespace vocilex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uint32_t kRate = 44100;
constexpr int kToneAmplitude = 16000;
constexpr size_t kTonePeriod = 200;  // 220 Hz: slow enough to survive the oscilloscope's squeezing

void Tone(int16_t* samples, uint32_t count, uint64_t block) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t n = block * count + i;
    samples[i] = static_cast<int16_t>(
        std::lround(kToneAmplitude * std::sin(2 * std::numbers::pi * (n % kTonePeriod) / kTonePeriod)));
  }
}

// How many pixel rows the oscilloscope's trace spans in a picture (the oscilloscope's own or
// its window's): 1 for a flat line, more as the signal grows.
int TraceRows(const QImage& picture, const QRect& area, const QColor& trace) {
  int top = area.bottom() + 1, bottom = -1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (picture.pixelColor(x, y) == trace) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        break;
      }
    }
  }
  return bottom < 0 ? 0 : bottom - top + 1;
}

int TraceRows(OSCI& osci) {
  const QImage picture = osci.grab().toImage();
  return TraceRows(picture, picture.rect(), osci.ForegroundColour());
}

// The trace reaches beyond a few rows at least once within the time.
bool TraceMoves(OSCI& osci) {
  int highest = 0;
  testing::PumpUntil([&] { return (highest = std::max(highest, TraceRows(osci))) > 8; }, 5s);
  return highest > 8;
}

// Saves the window with the liveliest trace seen within a second and a half: each picture
// shows only what arrived since the one before.
void SaveScreenshot(QWidget& window, OSCI& osci, const char* name) {
  const char* folder = std::getenv("VOCILEX_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  const QRect area(osci.mapTo(&window, QPoint(0, 0)), osci.size());
  QImage best;
  int bestRows = -1;
  testing::PumpUntil(
      [&] {
        const QImage picture = window.grab().toImage();
        if (const int rows = TraceRows(picture, area, osci.ForegroundColour()); rows > bestRows) {
          bestRows = rows;
          best = picture;
        }
        return false;
      },
      1500ms);
  EXPECT_TRUE(best.save(QString::fromStdString(std::string(folder) + "/" + name), "PNG")) << name;
}

enum class Direction { Input, Output };

// A device's volume, 1 at the server's normal volume.
double DeviceVolume(Direction direction, const std::string& name) {
  std::vector<pulse::PulseDevice> devices;
  direction == Direction::Input ? pulse::ListPulseSources(devices) : pulse::ListPulseSinks(devices);
  const pulse::PulseDevice* device = pulse::FindPulseDevice(devices, name);
  return device ? static_cast<double>(pa_cvolume_avg(&device->volume)) / PA_VOLUME_NORM : -1.0;
}

// A second microphone like the test one: a null sink to play into and a source over its monitor.
class SecondMicrophone {
 public:
  SecondMicrophone() {
    feed_ = pulse::LoadPulseModule("module-null-sink",
                                   "sink_name=second_microphone_feed "
                                   "sink_properties=\"device.description='Second Microphone Feed'\"");
    source_ = pulse::LoadPulseModule("module-remap-source",
                                     "source_name=second_microphone master=second_microphone_feed.monitor "
                                     "source_properties=\"device.description='Second Microphone'\"");
  }
  ~SecondMicrophone() { Remove(); }
  // Loaded and listed (PipeWire lists a new source a moment after loading it).
  bool Loaded() const {
    return feed_ != PA_INVALID_INDEX && source_ != PA_INVALID_INDEX &&
           testing::PumpUntil(
               [] {
                 std::vector<std::string> names;
                 PaGetSoundDevList(names, 1);
                 return std::find(names.begin(), names.end(), "Second Microphone") != names.end();
               },
               5s);
  }
  void Remove() {
    for (uint32_t* module : {&source_, &feed_}) {
      if (*module != PA_INVALID_INDEX) pulse::UnloadPulseModule(*module);
      *module = PA_INVALID_INDEX;
    }
  }

 private:
  uint32_t feed_ = PA_INVALID_INDEX;
  uint32_t source_ = PA_INVALID_INDEX;
};

// Takes the test microphone away and brings it back as the test servers made it.
class MicrophoneTakenAway {
 public:
  MicrophoneTakenAway() {
    std::string sink;
    pulse::GetPulseDefaults(sink, defaultSource_);
    std::vector<pulse::PulseDevice> sources;
    pulse::ListPulseSources(sources);
    if (const pulse::PulseDevice* microphone = pulse::FindPulseDevice(sources, "test_microphone")) {
      removed_ = pulse::UnloadPulseModule(microphone->ownerModule);
    }
  }
  ~MicrophoneTakenAway() {
    if (!removed_) return;
    pulse::LoadPulseModule("module-remap-source",
                           "source_name=test_microphone master=test_microphone_feed.monitor "
                           "source_properties=\"device.description='Test Microphone'\"");
    // Later tests find it listed (PipeWire lists a new source a moment after loading it).
    testing::PumpUntil(
        [] {
          std::vector<std::string> names;
          PaGetSoundDevList(names, 1);
          return std::find(names.begin(), names.end(), "Test Microphone") != names.end();
        },
        5s);
    if (!defaultSource_.empty()) pulse::SetPulseDefaultSource(defaultSource_);
  }
  bool Removed() const { return removed_; }

 private:
  bool removed_ = false;
  std::string defaultSource_;
};

class WizardSoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VOCILEX_HOME", home_.Path().c_str(), 1);
    fs::copy(std::string(VOCILEX_STAGE_DIR) + "/skins", home_.File("skins"), fs::copy_options::recursive);
    fs::create_directories(home_.File("pictures"));
    fs::copy_file(std::string(VOCILEX_STAGE_DIR) + "/pictures/vocilex.png", home_.File("pictures/vocilex.png"));
    fs::copy_file(std::string(VOCILEX_STAGE_DIR) + "/test.wav", home_.File("test.wav"));
    LoadResStrings();
    InstallGuiSeam(&seam_);
    // The start-up makes the virtual microphone the default; later tests expect the test devices.
    pulse::GetPulseDefaults(defaultSink_, defaultSource_);
    ASSERT_TRUE(EnsureVirtualSoundCard());
  }
  void TearDown() override {
    if (!defaultSink_.empty()) pulse::SetPulseDefaultSink(defaultSink_);
    if (!defaultSource_.empty()) pulse::SetPulseDefaultSource(defaultSource_);
    InstallGuiSeam(nullptr);
    unsetenv("VOCILEX_HOME");
  }

  ::vocilex::testing::TempFolder home_;
  testing::RecordingSeam seam_;
  std::string defaultSink_, defaultSource_;
};

TEST_F(WizardSoundServerTest, OneMicrophoneHeardAndChosenDevicesSavedOnlyWhenCompleted) {
  probe::ToneFeeder tone;
  ASSERT_TRUE(tone.Start("test_microphone_feed", kRate, 20, Tone));

  StartupHooks hooks;
  hooks.runWindow = [](CVocilexDlg& window) { window.OnExit(); };
  hooks.wizard = [](IniConfig& config) {
    return WizardStart(config, [](CVocilexWizard& wizard) {
      wizard.show();
      wizard.reject();
      return wizard.result();
    });
  };
  EXPECT_EQ(RunVocilex({}, hooks), 1);
  IniConfig saved;
  saved.LoadAll();
  EXPECT_FALSE(saved.wizard);
  EXPECT_EQ(saved.input, "");

  hooks.wizard = [this](IniConfig& config) {
    return WizardStart(config, [this](CVocilexWizard& wizard) {
      wizard.show();
      EXPECT_EQ(wizard.PageCount(), 2);  // no microphone channel on the test card; two speakers
      CPgWzInput& input = *wizard.InputPage();
      // The only microphone is chosen and listens at once.
      EXPECT_EQ(input.DeviceList()->count(), 1);
      EXPECT_EQ(input.DeviceList()->currentText(), "Test Microphone");
      EXPECT_FALSE(input.DeviceList()->isEnabled());
      EXPECT_TRUE(input.IsRecording());
      // The level slider is the microphone's own volume (other tests leave it anywhere).
      EXPECT_TRUE(input.LevelSlider()->isEnabled());
      input.LevelSlider()->setValue(input.LevelSlider()->value() == 100 ? 99 : 100);
      input.LevelSlider()->setValue(100);
      EXPECT_NEAR(DeviceVolume(Direction::Input, "test_microphone"), 1.0, 0.01);
      EXPECT_TRUE(TraceMoves(*input.Oscilloscope())) << "the tone on the test microphone does not show";
      SaveScreenshot(wizard, *input.Oscilloscope(), "wizard-microphone.png");

      wizard.next();
      CPgWzMonitor& monitor = *wizard.MonitorPage();
      EXPECT_FALSE(input.IsRecording());
      EXPECT_EQ(monitor.DeviceList()->count(), 2);  // Test Speaker and the microphone's feed
      monitor.DeviceList()->setCurrentIndex(monitor.DeviceList()->findText("Test Speaker"));
      // The slider is the speaker's own volume.
      EXPECT_TRUE(monitor.VolumeSlider()->isEnabled());
      monitor.VolumeSlider()->setValue(50);
      EXPECT_NEAR(DeviceVolume(Direction::Output, "test_speaker"), 0.5, 0.01);
      pulse::SetPulseSinkVolume("test_speaker", PA_VOLUME_NORM);
      EXPECT_TRUE(testing::PumpUntil([&] { return monitor.VolumeSlider()->value() == 100; }, 3s));
      probe::MonitorRecorder speaker;
      EXPECT_TRUE(speaker.Start("test_speaker.monitor", kRate, kRate * 12));
      monitor.TestButton()->click();
      EXPECT_TRUE(monitor.IsTesting());
      EXPECT_TRUE(TraceMoves(*monitor.Oscilloscope())) << "the test sound does not show";
      // The sound is longer than 5 s and loops: 6 to 8.5 s after the start it still plays.
      testing::PumpUntil([&] { return speaker.Count() > kRate * 17 / 2; }, 12s);
      SaveScreenshot(wizard, *monitor.Oscilloscope(), "wizard-playback.png");
      speaker.Stop();
      EXPECT_GT(speaker.Count(), kRate * 17 / 2);
      EXPECT_GT(probe::Rms(speaker.Samples().data(), kRate * 6, std::min<size_t>(speaker.Count(), kRate * 17 / 2)),
                100.0)
          << "the test sound is not heard on the speaker after its first round";
      wizard.button(QWizard::FinishButton)->click();
      EXPECT_FALSE(monitor.IsTesting());
      return wizard.result();
    });
  };
  EXPECT_EQ(RunVocilex({}, hooks), 0);
  tone.Stop();
  saved.LoadAll();
  EXPECT_TRUE(saved.wizard);
  EXPECT_EQ(saved.input, "Test Microphone");
  EXPECT_EQ(saved.monitor, "Test Speaker");
  EXPECT_EQ(saved.mixInSrc, "");  // the test card's source has no ports to choose from
}

TEST_F(WizardSoundServerTest, TwoMicrophonesLetTheUserChooseAndOneMayVanish) {
  SecondMicrophone second;
  ASSERT_TRUE(second.Loaded());
  IniConfig config;
  config.input = "as before";
  EXPECT_FALSE(WizardStart(config, [&](CVocilexWizard& wizard) {
    wizard.show();
    CPgWzInput& input = *wizard.InputPage();
    EXPECT_EQ(input.DeviceList()->count(), 2);
    EXPECT_EQ(input.DeviceList()->currentIndex(), -1);
    EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
    input.DeviceList()->setCurrentIndex(input.DeviceList()->findText("Second Microphone"));
    EXPECT_TRUE(input.IsRecording());
    EXPECT_TRUE(wizard.button(QWizard::NextButton)->isEnabled());
    SaveScreenshot(wizard, *input.Oscilloscope(), "wizard-microphone-choice.png");

    // Unplugged while the page listens: the page says so and offers what is left.
    second.Remove();
    EXPECT_TRUE(testing::PumpUntil([&] { return seam_.Shown("Sound device \"Second Microphone\" not found"); }, 5s));
    EXPECT_EQ(input.DeviceList()->count(), 1);
    EXPECT_EQ(input.DeviceList()->currentText(), "Test Microphone");
    EXPECT_TRUE(input.IsRecording());
    wizard.reject();
    return wizard.result();
  }));
  EXPECT_EQ(config.input, "as before");
}

TEST_F(WizardSoundServerTest, NoMicrophoneEndsTheWizard) {
  MicrophoneTakenAway away;
  ASSERT_TRUE(away.Removed());
  IniConfig config;
  bool shown = false;
  EXPECT_FALSE(WizardStart(config, [&](CVocilexWizard&) { return shown = true, int(QDialog::Accepted); }));
  EXPECT_FALSE(shown);
  EXPECT_TRUE(seam_.Shown("No sound devices could be detected."));
}

}  // namespace
}  // namespace vocilex

// The wizard's decisions on a scripted sound card (the in-memory wave driver): which pages
// a device set needs, the microphone channel search, and the pages' mixer handling.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSlider>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/base/string_cache.h"
#include "audio/codec/audio_file_stream.h"
#include "audio/config/ini_config.h"
#include "audio/engine/port_mixer.h"
#include "audio/engine/sound_devices.h"
#include "audio/engine/wave_driver_select.h"
#include "gui/options/wizard/find_mic_line.h"
#include "gui/options/wizard/first_start_wizard.h"
#include "gui/options/wizard/wizard_input_page.h"
#include "gui/options/wizard/wizard_monitor_page.h"
#include "gui/options/wizard/wizard_test_support.h"
#include "gui/testing/recording_seam.h"
#include "platform/wave/memory_wave_driver.h"

namespace vocilex {
namespace {

using namespace std::chrono_literals;
using wave::Direction;
using wave::MixerState;

// Builds a mixer with selectable sources, the first one selected. Ports run parallel to sources,
// so ports[1] belongs to sources[1]; they may be left empty. The volume 40000 is about 61 % of
// 65535, which the microphone page's test expects on its slider.
MixerState WithSources(std::vector<std::string> sources, std::vector<std::string> ports = {}) {
  MixerState state;
  state.sources = std::move(sources);
  state.sourceIds = std::move(ports);
  state.selected = 0;
  state.hasVolume = true;
  state.volume = 40000;
  return state;
}

// A mixer with a volume but no sources to choose from, as the playback page needs it.
MixerState VolumeOnly(uint32_t volume) {
  MixerState state;
  state.hasVolume = true;
  state.volume = volume;
  return state;
}

// Gives each test an empty scripted sound card, a recorder for message boxes and a default
// configuration. The driver and the recorder are members installed by pointer, so TearDown has to
// uninstall them before the fixture is destroyed.
class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResStrings();
    InstallWaveDriver(&driver_);
    InstallGuiSeam(&seam_);
  }
  void TearDown() override {
    InstallGuiSeam(nullptr);
    InstallWaveDriver(nullptr);
  }
  // Without a mixer the device exists but has none scripted, which is how a test gets a failed
  // mixer lookup. Mixers are stored by name alone, without a direction, so an input and an output
  // of the same name share one.
  void AddInput(const std::string& name, const MixerState* mixer = nullptr) {
    driver_.AddDevice(Direction::Input, name);
    if (mixer) driver_.SetMixer(name, *mixer);
  }
  void AddOutput(const std::string& name, const MixerState* mixer = nullptr) {
    driver_.AddDevice(Direction::Output, name);
    if (mixer) driver_.SetMixer(name, *mixer);
  }
  // The virtual card's devices are there on every real system.
  void AddVirtualCard() {
    for (const char* name : {kVirtualMicrophone, kVirtualOutput}) {
      driver_.AddDevice(Direction::Input, name);
      driver_.AddDevice(Direction::Output, name);
    }
  }

  wave::MemoryWaveDriver driver_;
  testing::RecordingSeam seam_;
  IniConfig config_;
};

TEST_F(WizardTest, MicrophoneChannelIsFoundByItsWholeNameOrPortName) {
  struct Case {
    std::vector<std::string> sources;
    std::vector<std::string> ports;
    std::string found;
  };
  // In order: a whole name; a match regardless of case; words that merely contain the name; a name
  // in another language; a port whose name decides, so that source 1 is found through port 1
  // although its own name does not match; and a port name that does not count.
  const std::vector<Case> cases = {
      {{"Line In", "Mic"}, {}, "Mic"},
      {{"MICROPHONE", "Microfon"}, {}, "MICROPHONE"},
      {{"Front Microphone", "Mic Volume"}, {}, ""},
      {{"Mikrofon"}, {}, ""},
      {{"Line In", "Microphone Jack"}, {"analog-input-linein", "analog-input-mic"}, "Microphone Jack"},
      {{"Internal Microphone"}, {"analog-input-internal-mic"}, ""},
  };
  for (const Case& c : cases) {
    driver_.SetMixer("card", WithSources(c.sources, c.ports));
    PortMixer mixer;
    unsigned id = 0;
    driver_.AddDevice(Direction::Input, "card");
    ASSERT_EQ(PaGetMixerIdByName("card", 1, &id), kPaSuccess);
    ASSERT_TRUE(mixer.Open(id, kMixerObjectMixer));
    // Starts non-empty so that the cases without a match prove that the search clears the result
    // and does not just leave it alone.
    std::string channel = "stale";
    EXPECT_EQ(FindMicLine(mixer, channel), !c.found.empty()) << c.sources.front();
    EXPECT_EQ(channel, c.found);
    // The next round adds "card" again, so it is removed here to keep one device of that name.
    driver_.RemoveDevice(Direction::Input, "card");
  }
}

// The microphone page can be dropped when the single microphone's channel is found, the playback
// page when there is one speaker. With both dropped the callback does not run, yet WizardStart
// succeeds and has filled in the configuration.
TEST_F(WizardTest, PagesThatNeedNoAnswerAreLeftOut) {
  const MixerState withMic = WithSources({"Line In", "Microphone"});
  const MixerState noMic = WithSources({"Line In", "CD"});
  struct Case {
    const char* what;
    const MixerState* inputMixer;
    int outputs;
    int expectedPages;  // -1: the wizard is not shown
  };
  const std::vector<Case> cases = {
      {"one microphone with its channel, one speaker", &withMic, 1, -1},
      {"no channel found, two speakers", &noMic, 2, 2},
      {"one microphone with its channel, two speakers", &withMic, 2, 1},
      {"no channel found, one speaker", &noMic, 1, 1},
  };
  for (const Case& c : cases) {
    // A driver of its own gives each case a fresh device set. It dies at the end of the round, so
    // the fixture's driver is installed again before that.
    wave::MemoryWaveDriver driver;
    InstallWaveDriver(&driver);
    driver.AddDevice(Direction::Input, "Headset");
    driver.SetMixer("Headset", *c.inputMixer);
    for (int i = 0; i < c.outputs; ++i) driver.AddDevice(Direction::Output, "Speakers " + std::to_string(i));
    for (const char* name : {kVirtualMicrophone, kVirtualOutput}) {
      driver.AddDevice(Direction::Input, name);
      driver.AddDevice(Direction::Output, name);
    }
    IniConfig config;
    int pages = -1;
    std::string inputWhenShown;
    // The callback accepts without showing or finishing a page, so the values checked below come
    // from WizardStart itself. That is why the monitor stays empty with two speakers: nobody has
    // chosen one.
    const bool done = WizardStart(config, [&](CVocilexWizard& wizard) {
      pages = wizard.PageCount();
      inputWhenShown = config.input;
      return int(QDialog::Accepted);
    });
    EXPECT_TRUE(done) << c.what;
    EXPECT_EQ(pages, c.expectedPages) << c.what;
    EXPECT_EQ(config.input, "Headset") << c.what;
    // The input is already written when the callback runs, because the playback page needs it for
    // its preselection. It stays empty here only where the callback did not run.
    EXPECT_EQ(inputWhenShown, c.expectedPages == -1 ? "" : "Headset") << c.what;
    EXPECT_EQ(config.mixInSrc, c.inputMixer == &withMic ? "Microphone" : "") << c.what;
    EXPECT_EQ(config.monitor, c.outputs == 1 ? "Speakers 0" : "") << c.what;
    InstallWaveDriver(&driver_);
  }
}

TEST_F(WizardTest, NoRealDeviceEndsTheWizardAndCancelIsNoSuccess) {
  AddVirtualCard();
  bool shown = false;
  // The comma expression records the call and then returns the dialog result.
  EXPECT_FALSE(WizardStart(config_, [&](CVocilexWizard&) { return shown = true, int(QDialog::Accepted); }));
  EXPECT_FALSE(shown);
  EXPECT_TRUE(seam_.Shown("No sound devices could be detected."));

  // Two speakers leave a question open, so the wizard really is shown and the false below comes
  // from the rejected dialog, not from missing devices.
  AddInput("Headset");
  AddOutput("Speakers");
  AddOutput("HDMI");
  EXPECT_FALSE(WizardStart(config_, [](CVocilexWizard&) { return int(QDialog::Rejected); }));
}

TEST_F(WizardTest, MicrophonePageFollowsTheMixerAndWritesTheChoice) {
  const MixerState headset = WithSources({"Line In", "Mic"});
  AddInput("Headset", &headset);
  AddInput("Webcam");  // no mixer to look up
  AddOutput("Speakers");
  // The two flags ask for the microphone page and the playback page, in this order.
  CVocilexWizard wizard(config_, true, false);
  CPgWzInput& page = *wizard.InputPage();
  wizard.show();
  EXPECT_FALSE(page.isComplete());  // several devices: the user chooses
  EXPECT_EQ(page.GetChannelState(), CPgWzInput::kNoDevice);

  page.DeviceList()->setCurrentIndex(page.DeviceList()->findText("Headset"));
  EXPECT_TRUE(page.IsRecording());
  EXPECT_EQ(page.GetChannelState(), CPgWzInput::kMicFound);
  EXPECT_EQ(page.ChannelList()->currentText(), "Mic");
  EXPECT_FALSE(page.ChannelList()->isEnabled());
  // Index 1 is "Mic"; the mixer started with index 0, "Line In".
  EXPECT_EQ(driver_.Mixer("Headset").selected, 1);  // switched to the microphone
  EXPECT_EQ(page.LevelSlider()->value(), 61);       // 40000 of 65535
  page.LevelSlider()->setValue(100);
  // The top position writes 65534, one below the largest 16-bit value.
  EXPECT_EQ(driver_.Mixer("Headset").volume, 65534u);
  // Changes the volume behind the page's back, as another program would, starting from a copy of
  // the present state so that the selected source stays as it is. 32768 of 65535 must appear as
  // position 50.
  driver_.SetMixer("Headset", [&] {
    MixerState changed = driver_.Mixer("Headset");
    changed.volume = 32768;
    return changed;
  }());
  ASSERT_TRUE(testing::PumpUntil([&] { return page.LevelSlider()->value() == 50; }, 2s));

  // A device whose mixer cannot be found: the headset's mixer must not stay behind.
  page.DeviceList()->setCurrentIndex(page.DeviceList()->findText("Webcam"));
  EXPECT_EQ(page.GetChannelState(), CPgWzInput::kMixerUnavailable);
  EXPECT_FALSE(page.LevelSlider()->isEnabled());
  // Disabling a slider stops the user, not setValue, which still emits valueChanged. A page that
  // had kept the old mixer would now change the headset's volume.
  page.LevelSlider()->setValue(10);
  EXPECT_EQ(driver_.Mixer("Headset").volume, 32768u);

  ASSERT_TRUE(page.validatePage());
  EXPECT_FALSE(page.IsRecording());
  EXPECT_EQ(config_.input, "Webcam");
  EXPECT_EQ(config_.mixInSrc, "");
}

// The built-in speakers come first in the list, so getting "Headset" proves the adapter match and
// not the fallback to the first entry. The recording device is set before the page is shown, since
// the preselection reads it then.
TEST_F(WizardTest, PlaybackPagePreselectsTheMicrophonesCardAndNeverShowsAnUnreadVolume) {
  const MixerState speakers = VolumeOnly(32768);
  AddInput("Headset");
  AddOutput("Built-in Speakers", &speakers);
  AddOutput("Headset", &speakers);
  config_.input = "Headset";
  CVocilexWizard wizard(config_, false, true);
  CPgWzMonitor& page = *wizard.MonitorPage();
  wizard.show();
  ASSERT_EQ(page.DeviceList()->currentText(), "Headset");
  EXPECT_TRUE(page.isComplete());
  EXPECT_TRUE(page.VolumeSlider()->isEnabled());
  EXPECT_EQ(page.VolumeSlider()->value(), 50);
  page.VolumeSlider()->setValue(100);
  EXPECT_EQ(driver_.Mixer("Headset").volume, 65534u);

  // The volume can no longer be read: the slider goes disabled instead of to its maximum.
  MixerState unreadable = driver_.Mixer("Headset");
  unreadable.hasVolume = false;
  driver_.SetMixer("Headset", unreadable);
  // The notice reaches the page as a queued call, so events have to be processed before the slider
  // changes.
  ASSERT_TRUE(testing::PumpUntil([&] { return !page.VolumeSlider()->isEnabled(); }, 2s));

  ASSERT_TRUE(page.validatePage());
  EXPECT_EQ(config_.monitor, "Headset");

  // The preselection is made once, when the page is first shown; later visits keep the list.
  page.DeviceList()->setCurrentIndex(-1);
  // A second preselection would bring "Headset" back here; the index has to remain -1.
  page.OnSetActive();
  EXPECT_EQ(page.DeviceList()->currentIndex(), -1);
}

TEST(TestSound, IsAFewSecondsLongAndLoopsWithoutAClick) {
  AudioFileStream sound;
  ASSERT_EQ(sound.OpenMediaFile(std::string(VOCILEX_STAGE_DIR) + "/test.wav"), AC_OK);
  std::vector<int16_t> samples;
  // 882 samples are 20 ms at 44100 Hz.
  int16_t block[882];
  // Looping is not switched on, so the sound finishes after one round; the check for zero bytes
  // also ends the loop if a read delivers nothing.
  while (!sound.IsFinished()) {
    uint32_t bytes = 0;
    ASSERT_EQ(sound.Read(block, sizeof(block), bytes), AC_OK);
    if (bytes == 0) break;
    samples.insert(samples.end(), block, block + bytes / 2);
  }
  // Between 2 and 8 seconds, that is 88200 to 352800 samples. The lower limit is an ASSERT because
  // the division and the indexing at both ends below need samples to work on.
  ASSERT_GT(samples.size(), 44100u * 2);
  EXPECT_LT(samples.size(), 44100u * 8);
  double rms = 0;
  // Summed as double, since three squares of full-scale samples already exceed a 32-bit int.
  for (int16_t v : samples) rms += double(v) * v;
  EXPECT_GT(std::sqrt(rms / samples.size()), 500.0) << "audible";
  // Where the end meets the start the signal is near silence on both sides and rises from there
  // (a fade, not a step). The decoder pads the last block with silence, which is as quiet.
  const size_t edge = 44;  // 1 ms
  for (size_t i = 0; i < edge; ++i) {
    EXPECT_LT(std::abs(samples[i]), 100) << "start, sample " << i;
    // Counts inwards from the end: i = 0 is the last sample, i = 43 the 44th from the end.
    EXPECT_LT(std::abs(samples[samples.size() - 1 - i]), 100) << "end, sample " << i;
  }
}

}  // namespace
}  // namespace vocilex

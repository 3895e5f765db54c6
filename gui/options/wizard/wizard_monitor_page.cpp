/*
 * Lets the user pick a playback device, hear a looping sound on it and set its volume. A selection
 * change stops a running test and moves the mixer to the new device, so that sound and slider
 * refer to the same one. A test starts the engine, opens the stream and the file and prefills the
 * buffers on the GUI thread; after that OnOutputDone refills them from the engine thread. Mixer
 * changes are queued to the GUI thread, where they refresh the slider or replace a vanished
 * device. The configuration takes the device in validatePage.
 */
#include "gui/options/wizard/wizard_monitor_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/config/ini_config.h"
#include "audio/engine/pa_error.h"
#include "audio/engine/sound_devices.h"
#include "gui/common/help.h"
#include "gui/common/message_boxes.h"
#include "gui/options/wizard/mixer_slider.h"
#include "gui/options/wizard/wizard_device_list.h"
#include "gui/options/wizard/wizard_widgets.h"
#include "gui/skin/osci.h"

namespace vocilex {
namespace {

constexpr unsigned kNoDeviceId = 107;
constexpr unsigned kOneDeviceId = 108;
constexpr unsigned kSeveralDevicesId = 109;
constexpr unsigned kTestId = 110;
constexpr unsigned kStopId = 111;
constexpr unsigned kTitleId = 116;
constexpr unsigned kSubTitleId = 117;
// The texts of kDeviceGoneId, kStreamOpenErrorId and kMixerOpenErrorId are used as format strings
// that receive one string argument, so a translation has to keep that placeholder. The other
// messages are passed through "%s" as plain text.
constexpr unsigned kDeviceGoneId = 163;
constexpr unsigned kSelectDeviceId = 232;
constexpr unsigned kStreamOpenErrorId = 233;
constexpr unsigned kMixerOpenErrorId = 235;
constexpr unsigned kNoVolumeControlId = 236;
constexpr unsigned kTestSoundErrorId = 237;
constexpr uint32_t kWaveOutComponent = 0x1008;
constexpr uint32_t kSpeakersComponent = 4;
constexpr const char* kTestSoundFile = "test.wav";

}  // namespace

CPgWzMonitor::CPgWzMonitor(IniConfig& config, QWidget* parent) : QWizardPage(parent), config_(config) {
  setTitle(QString::fromStdString(GetResString(kTitleId)));
  setSubTitle(QString::fromStdString(GetResString(kSubTitleId)));

  explanation_ = MakeExplanation(this);
  devices_ = new QComboBox(this);
  test_ = new QPushButton(QString::fromStdString(GetResString(kTestId)), this);
  test_->setMinimumWidth(88);
  volume_ = MakeLevelSlider(this);
  volume_->setEnabled(false);
  osci_ = MakeOscilloscope(this);

  auto* testRow = new QHBoxLayout;
  testRow->addWidget(test_);
  testRow->addSpacing(12);
  testRow->addWidget(MakeLevelMark(LevelMark::kSpeaker, this));
  testRow->addWidget(volume_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(explanation_);
  layout->addWidget(devices_);
  layout->addSpacing(6);
  layout->addLayout(testRow);
  layout->addWidget(osci_, 1);

  connect(devices_, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangeSndc(); });
  connect(test_, &QPushButton::clicked, this, [this] { OnBnClickedTest(); });
  connect(volume_, &QSlider::valueChanged, this, [this](int position) { OnLevelMoved(position); });
  FillDevices();
}

CPgWzMonitor::~CPgWzMonitor() {
  // The engine thread calls OnOutputDone on this object, so it has to stop while the members, and
  // the button that CloseStream touches, still exist.
  CloseStream();
  CloseMixer();
}

void CPgWzMonitor::FillDevices() {
  ShowDevices(*devices_, *explanation_, ChoosableDevices(2), {kNoDeviceId, kOneDeviceId, kSeveralDevicesId});
}

std::string CPgWzMonitor::SelectedDevice() const { return SelectedName(*devices_); }

// Looks up the sound adapter of the recording device in config_.input and takes the first playback
// device on the same adapter as the candidate. Without a match the candidate stays empty. A single
// entry is selected whatever its adapter is; a candidate that begins no entry gives -1, which
// leaves nothing selected and the page incomplete.
void CPgWzMonitor::PreselectPlaybackDevice() {
  const CSoundDevices recording(CSoundDevices::kCapture);
  const CSoundDevices playback(CSoundDevices::kRender);
  const std::string adapter = recording.GetAdapterName(recording.FindByName(config_.input));
  std::string candidate;
  for (int i = 0; i < playback.GetCount(); ++i) {
    if (playback.GetAdapterName(i) == adapter) {
      candidate = playback.GetName(i);
      break;
    }
  }
  {
    // With the signal blocked, the handler runs once, through the call at the end, and it also
    // runs when the index was already the right one and no signal would have come.
    const QSignalBlocker blocker(devices_);
    if (devices_->count() == 1) {
      devices_->setCurrentIndex(0);
    } else if (devices_->count() > 1) {
      // The first entry that begins with the candidate; an empty candidate takes the first.
      devices_->setCurrentIndex(devices_->findText(QString::fromStdString(candidate), Qt::MatchStartsWith));
    }
  }
  OnCbnSelchangeSndc();
}

void CPgWzMonitor::OnSetActive() {
  // The page is set up when it is first shown, after the microphone page has named the
  // recording device; later visits keep what the list shows.
  if (!initialised_) {
    initialised_ = true;
    PreselectPlaybackDevice();
  }
  emit completeChanged();
}

void CPgWzMonitor::OnWizardBack() { TestStop(); }

void CPgWzMonitor::ShowHelp() { HelpShow(WindowHandle(window()->winId()), kDialogId); }

bool CPgWzMonitor::isComplete() const { return devices_->currentIndex() >= 0; }

// Needs no check of its own: QWizard keeps Finish disabled until isComplete reports a selected
// entry.
bool CPgWzMonitor::validatePage() {
  TestStop();
  UpdateCfg();
  return true;
}

void CPgWzMonitor::OnCbnSelchangeSndc() {
  emit completeChanged();
  TestStop();
  SelectOutMixer(SelectedDevice());
}

// Resets the control index together with the mixer, because an index is meaningful only for the
// mixer it was read from; -1 stands for "no volume control".
void CPgWzMonitor::CloseMixer() {
  mixer_.Close();
  volumeControl_ = -1;
}

// Points the volume slider at the named device's mixer. Every path that ends without a control
// leaves volumeControl_ at -1 and refreshes the slider before its message appears, so the user
// reads the message beside a disabled slider.
void CPgWzMonitor::SelectOutMixer(const std::string& deviceName) {
  if (deviceName.empty()) {
    CloseMixer();
    UpdateVolume();
    return;
  }
  unsigned mixerId = 0;
  const int error = PaGetMixerIdByName(deviceName, 2, &mixerId);
  if (error != kPaSuccess) {
    // The previous device's mixer must not go on answering for this device.
    CloseMixer();
    UpdateVolume();
    VcxMessageBox(WindowHandle(window()->winId()), mb::kIconWarning, "%s", PaErrorText(error).c_str());
    return;
  }
  if (!mixer_.Open(mixerId, kMixerObjectMixer, [this] {
        // Sound server thread: the page reads the mixer again on its own thread.
        QMetaObject::invokeMethod(
            this, [this] { OnMixerControlChange(); }, Qt::QueuedConnection);
      })) {
    volumeControl_ = -1;
    UpdateVolume();
    VcxMessageBox(WindowHandle(window()->winId()), mb::kIconWarning, GetResString(kMixerOpenErrorId).c_str(),
                  deviceName.c_str());
    return;
  }
  volumeControl_ = -1;
  int control = -1;
  // The speakers component is asked only when the wave-out component has no volume control.
  if (mixer_.GetVolControl(kWaveOutComponent, control) || mixer_.GetVolControl(kSpeakersComponent, control)) {
    volumeControl_ = control;
    UpdateVolume();
  } else {
    UpdateVolume();
    LogPoint("CPgWzMonitor::SelectOutMixer", "Volume control not found");
    VcxMessageBox(WindowHandle(window()->winId()), mb::kIconWarning, "%s", GetResString(kNoVolumeControlId).c_str());
  }
}

void CPgWzMonitor::UpdateVolume() {
  // A volume that cannot be read is shown as a disabled slider, never as some position.
  const long volume = volumeControl_ == -1 ? -1 : mixer_.GetVolume(volumeControl_);
  // setValue emits valueChanged at once, which calls OnLevelMoved. The flag keeps a value just
  // read from being written back in the coarser steps of the slider: 32768 shows as position 50,
  // and so do its near neighbours.
  settingVolume_ = true;
  volume_->setEnabled(volume >= 0);
  if (volume >= 0) volume_->setValue(MixerVolumeToSlider(static_cast<uint32_t>(volume)));
  settingVolume_ = false;
}

void CPgWzMonitor::OnLevelMoved(int position) {
  if (settingVolume_ || volumeControl_ == -1) return;
  mixer_.SetVolume(volumeControl_, SliderToMixerVolume(position));
}

bool CPgWzMonitor::SelectedDeviceVanished() {
  const std::string name = SelectedDevice();
  return !name.empty() && DeviceGone(name, 2);
}

// Runs on the GUI thread, possibly some time after the change. It therefore looks at the device
// selected now, not at the one whose mixer sent the notice.
void CPgWzMonitor::OnMixerControlChange() {
  if (!SelectedDeviceVanished()) {
    UpdateVolume();
    return;
  }
  // The device went away: the page lets it go and offers what is left; the record is
  // untouched until Finish.
  const std::string name = SelectedDevice();
  TestStop();
  CloseMixer();
  FillDevices();
  // Also opens the mixer of the newly selected device, through OnCbnSelchangeSndc.
  PreselectPlaybackDevice();
  VcxMessageBox(WindowHandle(window()->winId()), mb::kIconWarning, GetResString(kDeviceGoneId).c_str(), name.c_str());
}

void CPgWzMonitor::OnBnClickedTest() {
  if (testing_) {
    TestStop();
    return;
  }
  const std::string name = SelectedDevice();
  if (name.empty()) {
    VcxMessageBox(WindowHandle(window()->winId()), mb::kIconWarning, "%s", GetResString(kSelectDeviceId).c_str());
    return;
  }
  TestStart(name);
}

// Starts the engine, then the stream, then the file, and undoes all of it with CloseStream when a
// step fails. A failed device lookup skips Open and is reported with the same message as a failed
// Open. The button's state is set once at the end, for success and failure alike.
bool CPgWzMonitor::TestStart(const std::string& deviceName) {
  StartEngine(kPaEventMode);
  int device = kPaNoDevice;
  int error = PaGetDevNByName(deviceName, 2, &device);
  if (error == kPaSuccess) error = outStream_.Open(device, 16, 44100, config_.buffSizeMs, config_.buffsN, this);
  bool result = error == kPaSuccess;
  if (!result) {
    VcxMessageBox(WindowHandle(window()->winId()), mb::kIconError, GetResString(kStreamOpenErrorId).c_str(),
                  PaErrorText(error).c_str());
    CloseStream();
  } else if (testSound_.OpenMediaFile(GetExeFolder() + kTestSoundFile) != AC_OK) {
    VcxMessageBox(WindowHandle(window()->winId()), mb::kIconError, "%s", GetResString(kTestSoundErrorId).c_str());
    CloseStream();
    result = false;
  } else {
    testSound_.SetLoop(true);
    blockBytes_ = outStream_.GetBufferBytes();
    // Half the byte count gives the 16-bit samples, and the extra one covers an odd count: 1765
    // bytes give 882 + 1 samples, or 1766 bytes. CloseStream frees both blocks, so the next test
    // allocates them for its own buffer size.
    if (!block_) block_ = std::make_unique<int16_t[]>(blockBytes_ / 2 + 1);
    if (!silence_) silence_ = std::make_unique<int16_t[]>(blockBytes_ / 2 + 1);  // zeroed
    // Taken before Start, so a callback that arrives during the prefill finds the lock held and
    // writes silence instead of reading the file at the same time.
    const std::lock_guard lock(soundLock_);
    outStream_.Start();
    for (uint32_t i = 0; i < outStream_.GetBufferCount(); ++i) WriteNextBlock();
  }
  SetState(result);
  return result;
}

void CPgWzMonitor::WriteNextBlock() {
  uint32_t bytesRead = 0;
  // A read that yields no bytes queues nothing; a shorter read queues just the bytes it got. The
  // oscilloscope receives the same bytes as the stream.
  testSound_.Read(block_.get(), blockBytes_, bytesRead);
  if (bytesRead == 0) return;
  outStream_.Write(block_.get(), bytesRead, testSound_.IsFinished() ? 1 : 0);
  osci_->TryAdd(block_.get(), bytesRead);
}

void CPgWzMonitor::OnOutputDone(PaBufferInfo*) {
  // Trying the lock keeps the engine thread from ever waiting for the GUI thread here.
  std::unique_lock lock(soundLock_, std::try_to_lock);
  if (!lock.owns_lock()) {
    outStream_.Write(silence_.get(), blockBytes_, 0);
    return;
  }
  if (testSound_.IsInit()) WriteNextBlock();
}

void CPgWzMonitor::SetState(bool testing) {
  LogPoint("CPgWzMonitor::SetState", "%s(%d)", "CPgWzMonitor::SetState", testing ? 1 : 0);
  testing_ = testing;
  test_->setText(QString::fromStdString(GetResString(testing ? kStopId : kTestId)));
}

// Also runs when no test is playing, on a selection change or in the destructor, so each step has
// to accept that nothing is open. The blocks are freed last because OnOutputDone uses them until
// the engine has stopped.
void CPgWzMonitor::CloseStream() {
  test_->setEnabled(false);
  // The stream and the engine stop before the file closes: the engine thread reads the file.
  outStream_.Close();
  StopEngine();
  testSound_.Close();
  block_.reset();
  silence_.reset();
  test_->setEnabled(true);
}

void CPgWzMonitor::TestStop() {
  CloseStream();
  SetState(false);
}

void CPgWzMonitor::UpdateCfg() { config_.monitor = SelectedDevice(); }

}  // namespace vocilex

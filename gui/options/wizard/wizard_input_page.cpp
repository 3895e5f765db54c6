/*
 * Lets the user pick a recording device, then runs two things on it side by side: a test stream
 * feeding the oscilloscope, and the device's mixer feeding the channel list and level slider. A
 * device change restarts both; the stream runs only while the page is active, whereas leaving the
 * page keeps the mixer open. Mixer notifications come from another thread and are queued to the
 * GUI thread, where they refresh the controls or drop a vanished device. The record is written by
 * UpdateCfg, reached through validatePage.
 */
#include "gui/options/wizard/wizard_input_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/string_cache.h"
#include "audio/config/ini_config.h"
#include "audio/engine/pa_error.h"
#include "audio/engine/sound_devices.h"
#include "gui/common/help.h"
#include "gui/common/message_boxes.h"
#include "gui/options/wizard/find_mic_line.h"
#include "gui/options/wizard/mixer_slider.h"
#include "gui/options/wizard/wizard_device_list.h"
#include "gui/options/wizard/wizard_widgets.h"
#include "gui/skin/osci.h"

namespace vocilex {
namespace {

constexpr unsigned kSeveralDevicesId = 102;
constexpr unsigned kNoDeviceId = 103;
constexpr unsigned kOneDeviceId = 104;
constexpr unsigned kChannelFoundId = 105;
constexpr unsigned kChooseChannelId = 106;
constexpr unsigned kMixerOpenErrorId = 112;
constexpr unsigned kTitleId = 118;
constexpr unsigned kSubTitleId = 119;
constexpr unsigned kStreamOpenErrorId = 233;
constexpr unsigned kStreamStartErrorId = 234;
constexpr unsigned kDeviceGoneId = 163;

}  // namespace

CPgWzInput::CPgWzInput(IniConfig& config, QWidget* parent) : QWizardPage(parent), config_(config) {
  setTitle(QString::fromStdString(GetResString(kTitleId)));
  setSubTitle(QString::fromStdString(GetResString(kSubTitleId)));

  explanation_ = MakeExplanation(this);
  devices_ = new QComboBox(this);
  channelCaption_ = MakeExplanation(this);
  channels_ = new QComboBox(this);
  level_ = MakeLevelSlider(this);
  osci_ = MakeOscilloscope(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(explanation_);
  layout->addWidget(devices_);
  layout->addSpacing(6);
  layout->addWidget(channelCaption_);
  layout->addWidget(channels_);
  layout->addSpacing(6);
  auto* levelRow = new QHBoxLayout;
  levelRow->addWidget(MakeLevelMark(LevelMark::kMicrophone, this));
  levelRow->addWidget(level_, 1);
  layout->addLayout(levelRow);
  layout->addWidget(osci_, 1);

  connect(devices_, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangeSndc(); });
  connect(channels_, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangeChanel(); });
  connect(level_, &QSlider::valueChanged, this, [this](int position) { OnLevelMoved(position); });

  channelCaption_->hide();
  channels_->hide();
  // Nothing records yet: the refill is silent, and OnSetActive starts the stream.
  FillDevices();
}

// The stream and the mixer's callback both hold this page, so they end while it is still whole.
CPgWzInput::~CPgWzInput() {
  TestStop();
  CloseMixer();
}

void CPgWzInput::FillDevices() {
  ShowDevices(*devices_, *explanation_, ChoosableDevices(1), {kNoDeviceId, kOneDeviceId, kSeveralDevicesId});
  // One device is the choice; among several the user chooses.
  if (devices_->count() == 1) {
    // The signal is blocked because this also runs while the page is not active, when a change
    // would start recording.
    const QSignalBlocker blocker(devices_);
    devices_->setCurrentIndex(0);
  }
  emit completeChanged();
}

std::string CPgWzInput::SelectedDevice() const { return SelectedName(*devices_); }

void CPgWzInput::OnSetActive() {
  active_ = true;
  OnCbnSelchangeSndc();
}

// The mixer stays open, so UpdateCfg can still read it after this call and notifications can keep
// arriving.
void CPgWzInput::OnLeave() {
  active_ = false;
  TestStop();
}

void CPgWzInput::ShowHelp() { HelpShow(WindowHandle(window()->winId()), kDialogId); }

bool CPgWzInput::isComplete() const { return devices_->currentIndex() >= 0; }

bool CPgWzInput::validatePage() {
  OnLeave();
  UpdateCfg();
  return true;
}

void CPgWzInput::OnCbnSelchangeSndc() {
  emit completeChanged();
  TestStop();
  const std::string name = SelectedDevice();
  if (name.empty()) {
    GuiSelectInMixer({});
    return;
  }
  // The mixer is set up below even when recording could not start.
  TestStart(name);
  GuiSelectInMixer(name);
}

bool CPgWzInput::TestStart(const std::string& deviceName) {
  StartEngine(kPaEventMode);
  int device = kPaNoDevice;
  int error = PaGetDevNByName(deviceName, 1, &device);
  if (error == kPaSuccess) error = inStream_.Open(device, 16, 44100, config_.buffSizeMs, config_.buffsN, this);
  if (error != kPaSuccess) {
    VcxMessageBox(WindowHandle(window()->winId()), mb::kIconError, GetResString(kStreamOpenErrorId).c_str(),
                  PaErrorText(error).c_str());
    // The engine was started before the lookup, so a failure has to stop it again.
    TestStop();
    return false;
  }
  error = inStream_.Start();
  if (error != kPaSuccess) {
    VcxMessageBox(WindowHandle(window()->winId()), mb::kIconError, GetResString(kStreamStartErrorId).c_str(),
                  PaErrorText(error).c_str());
    TestStop();
    return false;
  }
  return true;
}

// Also runs with nothing open, as each device change calls it before starting anew. The stream
// closes before the engine it feeds.
void CPgWzInput::TestStop() {
  LogEnter("CPgWzInput::CloseStream");
  inStream_.Close();
  StopEngine();
  LogLeave("CPgWzInput::CloseStream");
}

void CPgWzInput::OnInputData(PaBufferInfo* buffer) { osci_->TryAdd(buffer->data, buffer->bytesUsed); }

void CPgWzInput::CloseMixer() { mixer_.Close(); }

void CPgWzInput::GuiSelectInMixer(const std::string& deviceName) {
  {
    // Clearing would report an index change, and OnCbnSelchangeChanel would then select an empty
    // name in the previous mixer.
    const QSignalBlocker blocker(channels_);
    channels_->clear();
  }
  if (deviceName.empty()) {
    SetChannelState(kNoDevice);
    CloseMixer();
  } else {
    unsigned mixerId = 0;
    const int error = PaGetMixerIdByName(deviceName, 1, &mixerId);
    if (error != kPaSuccess) {
      // The previous device's mixer must not stay behind the new device's name.
      CloseMixer();
      SetChannelState(kMixerUnavailable);
      VcxMessageBox(WindowHandle(window()->winId()), mb::kIconWarning, "%s", PaErrorText(error).c_str());
    } else if (!mixer_.Open(mixerId, kMixerObjectMixer, [this] {
                 // Sound server thread: the page reads the mixer again on its own thread.
                 QMetaObject::invokeMethod(
                     this, [this] { OnMixerControlChange(); }, Qt::QueuedConnection);
               })) {
      SetChannelState(kMixerUnavailable);
      VcxMessageBox(WindowHandle(window()->winId()), mb::kIconWarning, GetResString(kMixerOpenErrorId).c_str(),
                    deviceName.c_str());
    } else {
      std::vector<MixerLine> sources;
      mixer_.GetSources(sources);
      QStringList names;
      for (const MixerLine& source : sources) names << QString::fromStdString(source.name);
      names.sort();
      const QSignalBlocker blocker(channels_);
      channels_->addItems(names);
    }
  }
  UpdateMixer();
}

void CPgWzInput::UpdateMixer() {
  if (!mixer_.IsOpen()) {
    level_->setEnabled(false);
    return;
  }
  std::string channel;
  std::string selected;
  if (FindMicLine(mixer_, channel)) {
    selected = channel;
    SetChannelState(kMicFound);
    std::string current;
    mixer_.GetSelectedSourceName(current);
    // The source is switched only when another one is selected, so a refresh does not repeat the
    // command.
    if (current != channel) mixer_.SelectSourceByName(channel);
  } else {
    // No microphone name matched: with sources the user chooses, otherwise the state tells an
    // empty mixer from one with a volume alone.
    SetChannelState(mixer_.HasSources() ? kChooseSource : mixer_.IsEmpty() ? kEmptyMixer : kVolumeOnly);
    mixer_.GetSelectedSourceName(selected);
  }
  {
    const QSignalBlocker blocker(channels_);
    // Found by text, since the list is sorted and the mixer's order may differ; an absent name
    // gives -1, no selection.
    channels_->setCurrentIndex(channels_->findText(QString::fromStdString(selected)));
  }
  uint32_t volume = 0;
  const bool readable = mixer_.GetRecVolume(volume);
  // setValue reports valueChanged at once; the flag keeps OnLevelMoved from writing the truncated
  // position back. Without it a volume of 65534 would show as 99 and be set to 64879.
  settingLevel_ = true;
  level_->setEnabled(readable);
  level_->setValue(readable ? MixerVolumeToSlider(volume) : 0);
  settingLevel_ = false;
}

void CPgWzInput::SetChannelState(ChannelState state) {
  // The first kNoDevice equals the initial state and returns here, which is why the constructor
  // hides the controls itself.
  if (channelState_ == state) return;
  channelState_ = state;
  const bool shown = state != kNoDevice && state != kMixerUnavailable;
  channelCaption_->setVisible(shown);
  channels_->setVisible(shown);
  if (!shown) return;
  channelCaption_->setText(
      QString::fromStdString(GetResString(state == kMicFound ? kChannelFoundId : kChooseChannelId)));
  // Only kChooseSource leaves a choice: a found microphone is shown but fixed, as UpdateMixer
  // would select it again.
  channels_->setEnabled(state == kChooseSource);
}

void CPgWzInput::OnCbnSelchangeChanel() {
  const std::string channel = channels_->currentText().toStdString();
  LogPoint("CPgWzInput::OnCbnSelchangeChanel", "chanel=%s", channel.c_str());
  mixer_.SelectSourceByName(channel);
}

void CPgWzInput::OnLevelMoved(int position) {
  if (settingLevel_) return;
  mixer_.SetRecVolume(SliderToMixerVolume(position));
}

bool CPgWzInput::SelectedDeviceVanished() {
  const std::string name = SelectedDevice();
  return !name.empty() && DeviceGone(name, 1);
}

void CPgWzInput::OnMixerControlChange() {
  if (!SelectedDeviceVanished()) {
    UpdateMixer();
    return;
  }
  // The device went away (unplugged, its server module unloaded): the page lets it go and
  // offers what is left; the record is untouched until Next or Finish.
  const std::string name = SelectedDevice();
  TestStop();
  // This empties the list, hence the copy of the name for the message. A sole remaining device is
  // selected at once; with several, none is.
  FillDevices();
  if (active_) {
    OnCbnSelchangeSndc();
  } else {
    // While the page is not active, only the mixer follows the new selection; OnSetActive starts
    // recording later.
    GuiSelectInMixer(SelectedDevice());
  }
  VcxMessageBox(WindowHandle(window()->winId()), mb::kIconWarning, GetResString(kDeviceGoneId).c_str(), name.c_str());
}

void CPgWzInput::UpdateCfg() {
  // Both fields are emptied first, so a channel of an earlier device cannot stay beside a new one.
  config_.mixInSrc.clear();
  config_.input.clear();
  const std::string name = SelectedDevice();
  if (name.empty()) return;
  config_.input = name;
  // A mixer without sources leaves the channel empty, while the device is still stored.
  if (mixer_.HasSources() && channels_->currentIndex() >= 0) config_.mixInSrc = channels_->currentText().toStdString();
}

}  // namespace vocilex

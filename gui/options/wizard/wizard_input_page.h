#pragma once
// The wizard's microphone page: the recording devices (without the virtual card's), the
// microphone channel of the chosen device's mixer, its recording level, and the live signal
// of the device on an oscilloscope while the page is shown. Next or Finish write the device
// and the channel into the record being set up.
//
// The page is an audio engine of its own: it records from the chosen device while it is the
// active page. GUI thread for everything but OnInputData (the page's engine thread).

#include <QWizardPage>
#include <string>
#include <vector>

#include "audio/engine/pa_stream_in.h"
#include "audio/engine/port_audio.h"
#include "audio/engine/port_mixer.h"

class QComboBox;
class QLabel;
class QSlider;

namespace vocilex {

class IniConfig;
class OSCI;

class CPgWzInput : public QWizardPage, public PortAudio {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 135;

  // The look of the channel controls.
  enum ChannelState : unsigned {
    kNoDevice = 1,
    kMixerUnavailable = 2,
    kMicFound = 3,
    kChooseSource = 4,
    kVolumeOnly = 5,
    kEmptyMixer = 6,
  };

  CPgWzInput(IniConfig& config, QWidget* parent = nullptr);
  ~CPgWzInput() override;

  // The page became the active one: recording restarts on the selected device.
  void OnSetActive();
  // The page is left backwards or the wizard ends: recording stops, nothing is written.
  void OnLeave();
  void ShowHelp();

  bool isComplete() const override;
  // Next or Finish: recording stops and the record takes the choice.
  bool validatePage() override;

  // Engine thread: the recorded buffer goes to the oscilloscope. Real-time safe.
  void OnInputData(PaBufferInfo* buffer) override;

  QComboBox* DeviceList() const { return devices_; }
  QComboBox* ChannelList() const { return channels_; }
  QSlider* LevelSlider() const { return level_; }
  OSCI* Oscilloscope() const { return osci_; }
  unsigned GetChannelState() const { return channelState_; }
  bool IsRecording() const { return inStream_.IsStarted(); }

 private:
  void FillDevices();
  void OnCbnSelchangeSndc();
  void OnCbnSelchangeChanel();
  void OnLevelMoved(int position);
  void OnMixerControlChange();
  bool SelectedDeviceVanished();
  bool TestStart(const std::string& deviceName);
  void TestStop();
  void GuiSelectInMixer(const std::string& deviceName);
  void CloseMixer();
  void UpdateMixer();
  void SetChannelState(ChannelState state);
  void UpdateCfg();
  std::string SelectedDevice() const;

  IniConfig& config_;
  PortMixer mixer_;
  PaStreamIn inStream_;
  unsigned channelState_ = kNoDevice;
  bool settingLevel_ = false;
  bool active_ = false;

  QLabel* explanation_ = nullptr;
  QComboBox* devices_ = nullptr;
  QLabel* channelCaption_ = nullptr;
  QComboBox* channels_ = nullptr;
  QSlider* level_ = nullptr;
  OSCI* osci_ = nullptr;
};

}  // namespace vocilex

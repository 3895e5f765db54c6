#pragma once
// The wizard's playback page: the playback devices (without the virtual card's), the one on
// the microphone's sound adapter preselected, a looping test sound ("test.wav" from the
// program folder) on the chosen device with its signal on an oscilloscope, and the device's
// output volume. Finish writes the device into the record being set up as the monitor device.
//
// The page is an audio engine of its own while the test sound plays. GUI thread for
// everything but OnOutputDone (the page's engine thread).

#include <QWizardPage>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/codec/audio_file_stream.h"
#include "audio/engine/pa_stream_out.h"
#include "audio/engine/port_audio.h"
#include "audio/engine/port_mixer.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace vocilex {

class IniConfig;
class OSCI;

class CPgWzMonitor : public QWizardPage, public PortAudio {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 136;

  CPgWzMonitor(IniConfig& config, QWidget* parent = nullptr);
  ~CPgWzMonitor() override;

  void OnSetActive();
  // Back: the test sound stops, nothing is written.
  void OnWizardBack();
  void ShowHelp();

  bool isComplete() const override;
  // Finish: the test sound stops and the record takes the device.
  bool validatePage() override;

  // Engine thread: the next block of the test sound. Real-time safe.
  void OnOutputDone(PaBufferInfo* buffer) override;

  QComboBox* DeviceList() const { return devices_; }
  QPushButton* TestButton() const { return test_; }
  QSlider* VolumeSlider() const { return volume_; }
  OSCI* Oscilloscope() const { return osci_; }
  bool IsTesting() const { return testing_; }

 private:
  void FillDevices();
  void PreselectPlaybackDevice();
  void OnCbnSelchangeSndc();
  void OnBnClickedTest();
  void OnLevelMoved(int position);
  void OnMixerControlChange();
  bool SelectedDeviceVanished();
  void SelectOutMixer(const std::string& deviceName);
  void CloseMixer();
  void UpdateVolume();
  bool TestStart(const std::string& deviceName);
  void TestStop();
  void CloseStream();
  void SetState(bool testing);
  // With soundLock_ held: the prefill on the GUI thread, refills on the engine thread.
  void WriteNextBlock();
  void UpdateCfg();
  std::string SelectedDevice() const;

  IniConfig& config_;
  bool initialised_ = false;
  PortMixer mixer_;
  int volumeControl_ = -1;
  bool testing_ = false;
  bool settingVolume_ = false;
  PaStreamOut outStream_;
  // The test sound and its block, shared by the GUI thread's prefill and the engine thread's
  // refills; the engine thread only tries the lock.
  std::mutex soundLock_;
  AudioFileStream testSound_;
  std::unique_ptr<int16_t[]> block_;
  // What the engine thread writes while the prefill holds the lock, so the ring keeps its length.
  std::unique_ptr<int16_t[]> silence_;
  uint32_t blockBytes_ = 0;

  QLabel* explanation_ = nullptr;
  QComboBox* devices_ = nullptr;
  QPushButton* test_ = nullptr;
  QSlider* volume_ = nullptr;
  OSCI* osci_ = nullptr;
};

}  // namespace vocilex

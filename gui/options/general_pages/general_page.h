#pragma once
// The "General" page: the recording device with its source (the microphone's input) and the
// playback device the service uses, the default folder for recordings, starting Vocilex with
// the system, and a restart of the voice service. Devices, source and folder wait in the
// working record until Apply; the start entry and the restart act at once.

#include <QPointer>
#include <atomic>
#include <string>
#include <thread>

#include "audio/engine/port_mixer.h"
#include "gui/options/sheet/options_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vocilex {

class CPgSoundCard : public COptionsPage {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 109;

  explicit CPgSoundCard(COptionsSheet& sheet);
  // Stops a running restart early and waits for its thread.
  ~CPgSoundCard() override;

  bool OnInitDialog() override;
  void ShowHelp() override;

  // For tests and screenshots.
  QComboBox* RecordingList() const { return recording_; }
  QComboBox* PlaybackList() const { return playback_; }
  QComboBox* SourceList() const { return source_; }
  QPushButton* RestartButton() const { return restart_; }
  QCheckBox* AutostartBox() const { return autostart_; }
  QLineEdit* FolderEdit() const { return folder_; }
  QPushButton* BrowseButton() const { return browse_; }
  bool RestartRunning() const { return restartThread_.joinable(); }

 signals:
  // A restart has ended (after its result was shown).
  void RestartFinished();

 private:
  void GuiSelectInMixer(const std::string& deviceName);
  void UpdateCfg();
  void ShowFolder(const std::string& folder);
  void OnCbnSelchangeDevInput();
  void OnDeviceChanged();
  void OnAutostartClicked(bool checked);
  void OnBnClickedRestart();
  void OnRestartDone(const std::string& error);
  void OnBrowse();

  PortMixer mixer_;
  QComboBox* recording_;
  QComboBox* playback_;
  QComboBox* source_;
  QPushButton* restart_;
  QCheckBox* autostart_;
  QLineEdit* folder_;
  QPushButton* browse_;
  std::thread restartThread_;
  std::atomic<bool> cancelRestart_{false};
};

}  // namespace vocilex

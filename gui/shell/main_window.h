#pragma once
// The main window: a frameless window whose whole look comes from the skin. It shows the three
// voice-effect slots, the three background slots with their volumes, the fun-sound list, the
// monitor and record switches, the oscilloscope and the on-air light; it follows the service
// on the bus and sends every command through the process-wide service client. GUI thread only.

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QPoint>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "gui/skin/main_window_skin.h"

namespace vocilex {

class CVocilexServer;
class GlobalHotKeys;

// Volume of a slider position: vertical sliders have their minimum at the top, so a vertical
// slider's volume is counted from the bottom. The one mapping, both ways.
int SliderVolume(int position, bool vertical);
int SliderPosition(int volume, bool vertical);
// The selection carried by a selection message: the slot when it lies in -1..3, else -1 (3 selects
// no radio of the three).
int SelectionFromMessage(int slot);
// The first "<folder>/recording<n>.wav" that names no file (folder without trailing separators).
std::string ProposeRecordingName(const std::string& recFolder);

class CVocilexDlg : public QWidget {
  Q_OBJECT

 public:
  // A service that keeps ending is started again a few times within a minute of its first
  // restart (the minute is the window's child timer of the first name); past that limit the
  // window says so once and then tries again quietly at this pace, once a minute, until a try's
  // service has lasted a whole minute, so that the voice comes back by itself once the cause is
  // gone. The timer that keeps the pace is the window's child of the second name.
  static constexpr int kQuietRestartMs = 60000;
  static constexpr char kRestartMinuteTimerName[] = "restartMinuteTimer";
  static constexpr char kQuietRestartTimerName[] = "quietRestartTimer";

  explicit CVocilexDlg(CVocilexServer& server);
  ~CVocilexDlg() override;

  // Applies the skin, connects, fills the controls and starts the timer; false after the skin
  // error (the window then ends).
  bool OnInitDialog();

  MainWindowControls& Controls() { return skin_.Controls(); }
  int SelectedEffect() const { return selectedEffect_; }
  int SelectedBackSound() const { return selectedBackSound_; }
  bool OnAir() const { return onAir_; }

  // Commands, as the controls and the hot keys run them.
  void OnBnClickedEffect(int slot);
  void OnShcVoiceEffect(int slot);
  void OnBnClickedSound(int slot);
  void OnShcBackSound(int slot);
  void OnSliderMoved(int slot, int position);
  void OnMonitorSliderMoved(int position);
  void CtrlSetBackSndLvl(int slot, bool up);
  void OnPlayEmotic(int index);
  void CtrlDeselectEmotics();
  void OnBnClickedMonitor();
  void OnBnClickedStopallBtn();
  void OnBnClickedRecord();
  void OnShortCut(int action);
  // Copies a dropped sound into the own-sounds group and plays it; false when not imported.
  bool ImportOwnSound(const std::string& path);
  void OnMinimize();
  // The tray icon was clicked (the icon exists only while the window is hidden in the tray).
  void OnTrayNotify(QSystemTrayIcon::ActivationReason reason);
  void OnExit();
  void OnOptions();
  void OnBnClickedAbout();
  void ShowHelp();

  void InitializeControls();
  void EnableControls(bool enable);
  void CtrlSetSelEffect(int slot);
  void CtrlSetSelBackSound(int slot);
  void CtrlSetSelEmotic(const std::vector<bool>& playing);
  void OnEmotics();

 signals:
  // The window has ended (Exit, or the skin could not be applied).
  void finished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private slots:
  void OnTimer();
  void OnStartServ();
  void OnStopServ();
  void OnEmoticsSignal();
  void OnOsciSignal();
  void OnServiceStopping(const QDBusMessage& signal);

 private:
  void ConnectControls();
  void ConfigEffect(int slot);
  // Shows the service's errors at once after a slot's effect was switched on or changed; a slot
  // whose effect could not be loaded goes off again, so that no lit slot hides an undisguised voice.
  void ReportEffectErrors(int slot);
  void ConfigSound(int slot);
  void ConfigEmotic(int index, const QPoint& at);
  void ShowEffectPicture(int slot, const std::string& effectName);
  void RefreshRadios();
  void SaveRecording();
  void StopRecording();
  // Starts the service again after it ended without being stopped, a few times a minute at most;
  // past that, the next start waits for the slow pace.
  void RestartService();
  // Goes on trying quietly at the slow pace, and tells the user once (per run of failures) that
  // the service is off: the box with `textId` stays until the voice is back.
  void ReportRestartFailure(unsigned textId);
  // A quiet start at the slow pace; its failure is only logged. A service that has lasted since
  // the last tick ends the slow pace.
  void OnQuietRestart();
  void EndRestartFailures();
  void OnDestroy();
  // The running service works on another program folder: it is ended and this folder's started
  // instead (once per window). True while that goes on: the window does not connect meanwhile.
  bool ReplaceServiceOfAnotherFolder();
  // The oscilloscope is fed, and the on-air light looked up, only while the window can be seen.
  bool OsciWatched() const;
  void ResumeOsci();
  void UpdateOnAirLight();
  // Stops the timer while the window cannot be seen, and starts it with a fresh light when it
  // can again.
  void FollowShown();

  CVocilexServer& server_;
  MainWindowSkin skin_;
  QTimer timer_;
  QDBusServiceWatcher serviceWatcher_;
  QSystemTrayIcon* tray_ = nullptr;
  GlobalHotKeys* hotKeys_ = nullptr;
  int selectedEffect_ = -1;
  int selectedBackSound_ = -1;
  QPoint dragStart_{-1, -1};
  bool onAir_ = false;
  uint32_t lastActivity_ = 0;
  bool serviceAbsent_ = true;
  // The first tick connects to a service that already ran when the window was made.
  bool firstTickPending_ = true;
  // The window's initialisation started the timer (it runs from then on while the window shows).
  bool timerStarted_ = false;
  // The unique bus name of the service the window is connected to, and whether it announced an
  // orderly stop: a service that ends without one is started again.
  QString serviceOwner_;
  bool orderlyStop_ = false;
  // The restarts made since the first of them, within a minute (the minute timer then resets
  // the count); past the limit the slow pace (quietRestarts_ runs) takes over.
  int restartsThisMinute_ = 0;
  QTimer* restartMinute_ = nullptr;
  QTimer* quietRestarts_ = nullptr;
  bool restartFailureShown_ = false;
  // The box that says the service is off (0: none shown).
  int restartNotice_ = 0;
  // A box raised from a timer tick runs its own event loop, in which further ticks arrive.
  bool inTimerBox_ = false;
  bool osciPending_ = false;
  bool recording_ = false;
  // The default playback device before the recording switched it, when it was not the card's.
  std::string playbackBeforeRecording_;
  bool destroyed_ = false;
};

}  // namespace vocilex

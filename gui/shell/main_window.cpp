#include "gui/shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSystemTrayIcon>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/config/crash_record.h"
#include "audio/config/fun_sound_slots.h"
#include "audio/config/ini_config.h"
#include "audio/engine/virtual_sound_card.h"
#include "gui/common/gui_seam.h"
#include "gui/common/message_boxes.h"
#include "gui/options/data_files/effect_picture.h"
#include "gui/shell/foreign_service_replacement.h"
#include "gui/shell/global_hot_keys.h"
#include "gui/shell/service_folder.h"
#include "gui/shell/vocilex_server_client.h"
#include "service/dbus/bus_names.h"

namespace vocilex {
namespace {

constexpr int kTimerMs = 200;
constexpr unsigned kTitleId = 801;
constexpr unsigned kSkinOpenErrorId = 146;
constexpr unsigned kSkinErrorCaptionId = 202;
constexpr unsigned kRestartPostponedId = 392;
constexpr unsigned kRestartFailedId = 394;
// A service that keeps ending is started again this often within a minute, then at the slow pace.
constexpr int kMaxRestartsPerMinute = 3;

// The skin file is named relative to the program folder and must stay inside it.
bool SkinFileStaysInside(const std::string& stored) {
  std::string path = ToSystemPath(stored);
  while (path.starts_with("./")) path.erase(0, 2);
  return IsContainedRelativeName(path);
}

}  // namespace

int SliderVolume(int position, bool vertical) {
  const int clamped = std::clamp(position, 0, 100);
  return vertical ? 100 - clamped : clamped;
}

int SliderPosition(int volume, bool vertical) { return SliderVolume(volume, vertical); }

int SelectionFromMessage(int slot) { return slot >= -1 && slot <= 3 ? slot : -1; }

std::string ProposeRecordingName(const std::string& recFolder) {
  std::string folder = recFolder;
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  for (int n = 1;; ++n) {
    const std::string name = folder + "/recording" + std::to_string(n) + ".wav";
    std::error_code error;
    if (!std::filesystem::exists(name, error)) return name;
  }
}

CVocilexDlg::CVocilexDlg(CVocilexServer& server)
    : server_(server),
      skin_(this),
      serviceWatcher_(QString::fromLatin1(kServerBusName), QDBusConnection::sessionBus(),
                      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
  setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);
  setWindowIcon(QIcon(QString::fromStdString(GetExeFolder() + "pictures/vocilex.png")));
  ConnectControls();
  restartMinute_ = new QTimer(this);
  restartMinute_->setObjectName(QLatin1String(kRestartMinuteTimerName));
  restartMinute_->setSingleShot(true);
  restartMinute_->setInterval(kQuietRestartMs);
  connect(restartMinute_, &QTimer::timeout, this, [this] { restartsThisMinute_ = 0; });
  quietRestarts_ = new QTimer(this);
  quietRestarts_->setObjectName(QLatin1String(kQuietRestartTimerName));
  quietRestarts_->setInterval(kQuietRestartMs);
  connect(quietRestarts_, &QTimer::timeout, this, &CVocilexDlg::OnQuietRestart);
}

CVocilexDlg::~CVocilexDlg() { OnDestroy(); }

bool CVocilexDlg::OnInitDialog() {
  LogEnter("CVocilexDlg::OnInitDialog");
  IniConfig config;
  config.LoadSys();
  if (!SkinFileStaysInside(config.skinFile)) {
    std::string text = TableText(kSkinOpenErrorId);
    char message[1024];
    std::snprintf(message, sizeof message, text.c_str(), config.skinFile.c_str());
    PresentMessageBox(WindowHandle(winId()), TableText(kSkinErrorCaptionId), message, mb::kIconError);
    emit finished();
    return false;
  }
  if (!skin_.LoadAndReport(config.skinFile)) {
    emit finished();
    return false;
  }
  lastActivity_ = ReadVirtualCardActivity();
  connect(&serviceWatcher_, &QDBusServiceWatcher::serviceRegistered, this, &CVocilexDlg::OnStartServ);
  connect(&serviceWatcher_, &QDBusServiceWatcher::serviceUnregistered, this, &CVocilexDlg::OnStopServ);
  // The signals only say "fetch now": they are taken from whoever owns the service's object
  // path, since a sender filter on the well-known name misses the signals of a service that
  // started after this window.
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.connect(QString(), kControlObjectPath, kControlInterface, "EmoticsChanged", this, SLOT(OnEmoticsSignal()));
  bus.connect(QString(), kControlObjectPath, kControlInterface, "OsciReady", this, SLOT(OnOsciSignal()));
  bus.connect(QString(), kControlObjectPath, kControlInterface, "Stopping", this,
              SLOT(OnServiceStopping(QDBusMessage)));
  for (auto* slider : Controls().soundSliders) slider->SetRange(0, 100);
  Controls().monitorLevel->SetRange(0, 100);
  // Starts the service when it does not run, without waiting for it. The service's errors wait
  // for the first tick, when the window is on the screen.
  server_.Open(WindowHandle(winId()));
  server_.CliStart();
  InitializeControls();
  connect(&timer_, &QTimer::timeout, this, &CVocilexDlg::OnTimer);
  timer_.start(kTimerMs);
  timerStarted_ = true;
  setWindowTitle(QString::fromStdString(TableText(kTitleId)));
  LogLeave("CVocilexDlg::OnInitDialog");
  return true;
}

void CVocilexDlg::ConnectControls() {
  MainWindowControls& c = Controls();
  for (int i = 0; i < 3; ++i) {
    connect(c.effectRadios[i], &CFFButton::clicked, this, [this, i] { OnBnClickedEffect(i); });
    connect(c.effectConfigs[i], &CFFButton::clicked, this, [this, i] { ConfigEffect(i); });
    connect(c.soundRadios[i], &CFFButton::clicked, this, [this, i] { OnBnClickedSound(i); });
    connect(c.soundConfigs[i], &CFFButton::clicked, this, [this, i] { ConfigSound(i); });
    connect(c.soundSliders[i], &CFFSliderCtrl::positionChanged, this, [this, i](int p) { OnSliderMoved(i, p); });
  }
  connect(c.monitorLevel, &CFFSliderCtrl::positionChanged, this, &CVocilexDlg::OnMonitorSliderMoved);
  connect(c.funSounds, &CDvListBox::itemClicked, this, &CVocilexDlg::OnPlayEmotic);
  connect(c.funSounds, &CDvListBox::configClicked, this, &CVocilexDlg::ConfigEmotic);
  connect(c.monitor, &CFFButton::clicked, this, &CVocilexDlg::OnBnClickedMonitor);
  connect(c.stopAll, &CFFButton::clicked, this, &CVocilexDlg::OnBnClickedStopallBtn);
  connect(c.record, &CFFButton::clicked, this, &CVocilexDlg::OnBnClickedRecord);
  connect(c.minimize, &CFFButton::clicked, this, &CVocilexDlg::OnMinimize);
  connect(c.exit, &CFFButton::clicked, this, &CVocilexDlg::OnExit);
  connect(c.help, &CFFButton::clicked, this, [this] { ShowHelp(); });
  connect(c.options, &CFFButton::clicked, this, [this] { OnOptions(); });
  connect(c.about, &CFFButton::clicked, this, [this] { OnBnClickedAbout(); });
}

void CVocilexDlg::ShowEffectPicture(int slot, const std::string& effectName) {
  IniConfig& config = server_.Config();
  QImage picture;
  const int found = effectName.empty() ? -1 : config.FindVoiceEffect(effectName);
  if (found >= 0) {
    picture = LoadEffectPicture(config.voiceEffects[found].pic, config.picWidth, config.picHeight);
  }
  Controls().effectPictures[slot]->SetPicture(picture);
}

void CVocilexDlg::InitializeControls() {
  LogEnter("CVocilexDlg::InitializeControls");
  server_.ReloadConfig();
  IniConfig& config = server_.Config();
  MainWindowControls& c = Controls();
  LogPoint("CVocilexDlg::InitializeControls", "effects and sounds");
  for (int i = 0; i < 3; ++i) {
    c.effectRadios[i]->SetCaption(QString::fromStdString(config.effectNames[i]));
    ShowEffectPicture(i, config.effectNames[i]);
    LogPoint("CtrlSetBackSndLvl");
    c.soundSliders[i]->SetPos(SliderPosition(config.backSounds[i].volume, c.soundSliders[i]->IsVertical()));
    c.soundRadios[i]->SetCaption(QString::fromStdString(config.backSounds[i].descr));
  }
  if (config.activeEffect >= 0 && config.activeEffect <= 2 && !config.effectNames[config.activeEffect].empty()) {
    CtrlSetSelEffect(config.activeEffect);
  }
  if (config.activeBackSound >= 0 && config.activeBackSound <= 2 &&
      !config.backSounds[config.activeBackSound].descr.empty()) {
    CtrlSetSelBackSound(config.activeBackSound);
  }
  LogPoint("CVocilexDlg::InitializeControls", "emotic sounds");
  c.funSounds->ResetContent();
  const int n = std::min(static_cast<int>(config.funSounds.size()), FunSoundLimit(c.funSounds->MaxItems()));
  for (int i = 0; i < n; ++i) c.funSounds->InsertItem(i, QString::fromStdString(config.funSounds[i].name));
  LogPoint("CVocilexDlg::InitializeControls", "HK & listen");
  if (hotKeys_ == nullptr) hotKeys_ = new GlobalHotKeys(this, [this](int action) { OnShortCut(action); });
  hotKeys_->Register(config.hotKeys);
  c.monitor->SetCheck(config.monitorOn ? 1 : 0);
  c.monitorLevel->Enable(config.monitorOn);
  c.monitorLevel->SetPos(std::clamp<int>(config.monitorVol, 0, 100));
  EnableControls(server_.SrvIsWorking());
  RefreshRadios();
  LogLeave("CVocilexDlg::InitializeControls");
}

void CVocilexDlg::EnableControls(bool enable) {
  IniConfig config;
  config.LoadAll();
  MainWindowControls& c = Controls();
  for (int i = 0; i < 3; ++i) {
    c.effectRadios[i]->Enable(enable && !config.effectNames[i].empty());
    c.effectConfigs[i]->Enable(true);
    c.soundRadios[i]->Enable(enable && !config.backSounds[i].descr.empty());
    c.soundConfigs[i]->Enable(true);
    c.soundSliders[i]->Enable(true);
  }
  c.monitor->Enable(enable);
  c.monitorLevel->Enable(enable);
  c.funSounds->setEnabled(enable);
  c.stopAll->Enable(enable);
  c.record->Enable(enable);
}

void CVocilexDlg::CtrlSetSelEffect(int slot) {
  selectedEffect_ = slot;
  QMetaObject::invokeMethod(
      this,
      [this, slot] {
        selectedEffect_ = SelectionFromMessage(slot);
        RefreshRadios();
      },
      Qt::QueuedConnection);
}

void CVocilexDlg::CtrlSetSelBackSound(int slot) {
  selectedBackSound_ = slot;
  QMetaObject::invokeMethod(
      this,
      [this, slot] {
        selectedBackSound_ = SelectionFromMessage(slot);
        RefreshRadios();
      },
      Qt::QueuedConnection);
}

void CVocilexDlg::RefreshRadios() {
  for (int i = 0; i < 3; ++i) {
    Controls().effectRadios[i]->SetCheck(selectedEffect_ == i ? 1 : 0);
    Controls().soundRadios[i]->SetCheck(selectedBackSound_ == i ? 1 : 0);
  }
}

void CVocilexDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!skin_.PaintBackground(painter)) painter.fillRect(rect(), palette().window());
}

// The window has no caption: a drag anywhere on its background moves it.
void CVocilexDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragStart_ = event->position().toPoint();
  QWidget::mousePressEvent(event);
}

void CVocilexDlg::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || dragStart_ == QPoint(-1, -1)) {
    dragStart_ = QPoint(-1, -1);
    return QWidget::mouseMoveEvent(event);
  }
  move(pos() + event->position().toPoint() - dragStart_);
}

void CVocilexDlg::mouseReleaseEvent(QMouseEvent* event) {
  dragStart_ = QPoint(-1, -1);
  QWidget::mouseReleaseEvent(event);
}

// Enter and Escape never close the window.
void CVocilexDlg::keyPressEvent(QKeyEvent* event) { event->accept(); }

void CVocilexDlg::closeEvent(QCloseEvent* event) {
  event->accept();
  OnExit();
}

void CVocilexDlg::OnTimer() {
  if (inTimerBox_) return;
  UpdateOnAirLight();
  // Later starts and ends of the service come from the service watcher.
  if (std::exchange(firstTickPending_, false) && serviceAbsent_ && server_.ServiceRuns()) OnStartServ();
}

void CVocilexDlg::UpdateOnAirLight() {
  const uint32_t counter = ReadVirtualCardActivity();
  onAir_ = counter != lastActivity_;
  lastActivity_ = counter;
  if (Controls().onAirLed->GetCheck() != (onAir_ ? 1 : 0)) Controls().onAirLed->SetCheck(onAir_ ? 1 : 0);
}

void CVocilexDlg::FollowShown() {
  if (destroyed_ || !timerStarted_) return;
  if (!OsciWatched()) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    timer_.start(kTimerMs);
    UpdateOnAirLight();
  }
}

void CVocilexDlg::OnStartServ() {
  LogEnter("CVocilexDlg::OnStartServ");
  serviceAbsent_ = false;
  orderlyStop_ = false;
  // The voice is back; the slow pace goes on until this service has lasted a minute.
  if (restartNotice_ != 0) CurrentGuiSeam().CloseNotice(std::exchange(restartNotice_, 0));
  const QDBusReply<QString> owner =
      QDBusConnection::sessionBus().interface()->serviceOwner(QString::fromLatin1(kServerBusName));
  serviceOwner_ = owner.isValid() ? owner.value() : QString();
  if (ReplaceServiceOfAnotherFolder()) {
    LogLeave("CVocilexDlg::OnStartServ", "another program folder's service");
    return;
  }
  server_.Open(WindowHandle(winId()));
  server_.CliStart();
  InitializeControls();
  inTimerBox_ = true;
  ReportEffectErrors(selectedEffect_);
  inTimerBox_ = false;
  LogLeave("CVocilexDlg::OnStartServ");
}

bool CVocilexDlg::ReplaceServiceOfAnotherFolder() {
  auto* replacement = findChild<ForeignServiceReplacement*>();
  if (replacement != nullptr && replacement->Running()) return true;
  if (!BusOwnerWorksElsewhere(QDBusConnection::sessionBus(), QString::fromLatin1(kServerBusName), GetExeFolder())) {
    return false;
  }
  if (replacement != nullptr) {
    // Replaced once already, and the bus started another folder's again (a system unit, say):
    // the window works with it rather than end it over and over.
    LogWarning("The voice service works on another program folder; it is used as it is");
    return false;
  }
  LogWarning("The voice service works on another program folder; it is replaced by this folder's");
  // Its stop is an orderly one (it announces it), and nothing is sent to it meanwhile.
  EnableControls(false);
  QPointer<CVocilexDlg> window(this);
  new ForeignServiceReplacement(this, [window](const std::string& error) {
    if (!window) return;
    if (!error.empty()) VcxMessageBox(WindowHandle(window->winId()), mb::kIconError, "%s", error.c_str());
    // This folder's service may have come while the replacement still ran.
    if (window->server_.ServiceRuns()) window->OnStartServ();
  });
  return true;
}

void CVocilexDlg::OnStopServ() {
  LogEnter("CVocilexDlg::OnStopServ");
  serviceAbsent_ = true;
  EnableControls(false);
  const bool orderly = std::exchange(orderlyStop_, false);
  const CrashRecord crash = ReadCrashRecord();
  if (crash.crashed) {
    ClearCrashRecord();
    CtrlSetSelEffect(-1);
    // Written before the service comes back, so it loads no voice effect. The user sees the
    // effect switched off; which plug-in failed is in the logs.
    server_.Config().activeEffect = -1;
    server_.Config().SaveSys();
    LogWarning("The voice service ended after a plug-in fault: %s", crash.text.c_str());
  }
  // A service that was stopped stays stopped; one that died (a plug-in fault, a kill) comes back.
  if (!orderly) RestartService();
  LogLeave("CVocilexDlg::OnStopServ");
}

void CVocilexDlg::OnServiceStopping(const QDBusMessage& signal) {
  if (!serviceOwner_.isEmpty() && signal.service() == serviceOwner_) orderlyStop_ = true;
}

void CVocilexDlg::RestartService() {
  // Past the limit the slow pace makes the next try, a minute after the last one.
  if (quietRestarts_->isActive()) return;
  if (restartsThisMinute_ >= kMaxRestartsPerMinute) {
    LogError("The voice service ended %d times within a minute; it is tried again once a minute", restartsThisMinute_);
    ReportRestartFailure(kRestartPostponedId);
    return;
  }
  if (restartsThisMinute_++ == 0) restartMinute_->start();
  LogWarning("The voice service ended without being stopped; starting it again");
  QPointer<CVocilexDlg> window(this);
  server_.Open(WindowHandle(winId()), [window](const std::string&) {
    // What the bus said is in the log; the box speaks the user's language.
    if (window) window->ReportRestartFailure(kRestartFailedId);
  });
}

void CVocilexDlg::OnQuietRestart() {
  // A service that runs at a tick has lasted since the last one (or was started by the user or
  // another program meanwhile): the run of failures is over.
  if (!serviceAbsent_ || server_.ServiceRuns()) {
    EndRestartFailures();
    return;
  }
  LogInfo("Trying to start the voice service again");
  server_.Open(WindowHandle(winId()), [](const std::string& reason) {
    LogWarning("The voice service still cannot be started: %s", reason.c_str());
  });
}

void CVocilexDlg::EndRestartFailures() {
  quietRestarts_->stop();
  restartMinute_->stop();
  restartsThisMinute_ = 0;
  // The next failure is news to the user again.
  restartFailureShown_ = false;
}

void CVocilexDlg::ReportRestartFailure(unsigned textId) {
  if (!quietRestarts_->isActive()) quietRestarts_->start();
  if (std::exchange(restartFailureShown_, true)) return;
  // The box does not wait for the user: it goes once the voice is back.
  restartNotice_ =
      CurrentGuiSeam().ShowNotice(WindowHandle(winId()), TableText(kTitleId), TableText(textId), mb::kIconError);
}

void CVocilexDlg::OnEmoticsSignal() { OnEmotics(); }

void CVocilexDlg::OnEmotics() {
  std::vector<bool> playing;
  server_.EmoticsStatus(playing);
  CtrlSetSelEmotic(playing);
}

bool CVocilexDlg::OsciWatched() const { return isVisible() && !isMinimized(); }

void CVocilexDlg::OnOsciSignal() {
  // Signals arrive faster than a slow service answers: one fetch at a time. A hidden window
  // does not fetch: the service then signals no more until the window asks again.
  if (osciPending_ || !OsciWatched()) return;
  osciPending_ = true;
  const std::vector<int16_t> samples = server_.OsciData();
  if (!samples.empty()) {
    Controls().oscilloscope->Add(samples.data(), static_cast<uint32_t>(samples.size() * sizeof(int16_t)));
  }
  osciPending_ = false;
}

void CVocilexDlg::ResumeOsci() {
  if (!OsciWatched() || osciPending_) return;
  // What was collected while nobody watched is stale; the fetch asks for the next signal.
  osciPending_ = true;
  server_.OsciData();
  osciPending_ = false;
}

void CVocilexDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ResumeOsci();
  FollowShown();
}

void CVocilexDlg::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  FollowShown();
}

void CVocilexDlg::CtrlSetSelEmotic(const std::vector<bool>& playing) {
  CDvListBox* list = Controls().funSounds;
  const int current = list->CurrentItem();
  const int n = std::min({list->GetCount(), static_cast<int>(playing.size()), kFunSoundSlots});
  for (int i = 0; i < n; ++i) list->SetItemSel(i, playing[i]);
  list->SetCurrentItem(current);
}

void CVocilexDlg::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  LogEnter("CVocilexDlg::OnDestroy");
  timer_.stop();
  quietRestarts_->stop();
  restartMinute_->stop();
  if (restartNotice_ != 0) CurrentGuiSeam().CloseNotice(std::exchange(restartNotice_, 0));
  server_.CliClose();
  delete tray_;
  tray_ = nullptr;
  LogLeave("CVocilexDlg::OnDestroy");
}

}  // namespace vocilex

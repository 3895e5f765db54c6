// What the user does in the main window and with the hot keys.
#include <unistd.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <algorithm>
#include <filesystem>
#include <map>

#include "audio/base/file_helpers.h"
#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/config/fun_sound_slots.h"
#include "audio/engine/sound_devices.h"
#include "gui/common/gui_seam.h"
#include "gui/common/help.h"
#include "gui/common/last_error_text.h"
#include "gui/common/list_files.h"
#include "gui/common/message_boxes.h"
#include "gui/common/own_device_filter.h"
#include "gui/options/data_files/about_box.h"
#include "gui/options/data_files/data_files.h"
#include "gui/options/data_files/effect_picture.h"
#include "gui/options/data_files/unplayable_fun_sounds.h"
#include "gui/options/sheet/options_command.h"
#include "gui/shell/effect_load_errors.h"
#include "gui/shell/main_window.h"
#include "gui/shell/vocilex_server_client.h"
#include "gui/skin/main_window_skin.h"

namespace vocilex {
namespace {

constexpr unsigned kCancelItemId = 187;
constexpr unsigned kRecordWhileOnAirId = 172;
constexpr unsigned kDiscardRecordingId = 173;
constexpr unsigned kWavFilterId = 148;
constexpr unsigned kTitleId = 801;
constexpr unsigned kFunSlotsFullId = 215;
constexpr unsigned kSettingsNotWrittenId = 398;
constexpr unsigned kTrayExitId = 830;
constexpr unsigned kSaveRecordingTitleId = 831;
constexpr unsigned kPlaybackNotRestoredId = 832;
constexpr unsigned kRecordingNotSavedId = 833;
constexpr int kMainWindowHelpId = 103;
constexpr char kRecordingDevice[] = "Vocilex Output";
constexpr int kEmptyItem = 1;
constexpr int kFirstItem = 2;
// An effect's picture beside its name in the slot menu.
constexpr QSize kMenuPictureSize(12, 12);
// The widest text of a menu item, in average characters: a longer name (an effect's may have
// 1023) is cut in the middle, so that the menu stays beside its button and both ends are read.
constexpr int kMenuTextCharacters = 48;

bool HasSoundExtension(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
  return extension == ".wav" || extension == ".mp3";
}

// Runs the menu below the button; the chosen item's id, 0 when dismissed.
int RunMenu(QMenu& menu, const QPoint& at) { return CurrentGuiSeam().RunPopupMenu(menu, at); }

// A name as a menu shows it: cut to the menu's width, and an "&" in it shown as itself rather
// than as a shortcut mark.
QString MenuText(const QMenu& menu, const QString& name) {
  const QFontMetrics metrics(menu.font());
  QString text = metrics.elidedText(name, Qt::ElideMiddle, metrics.averageCharWidth() * kMenuTextCharacters);
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void AddItem(QMenu& menu, const QString& text, int id, const QIcon& icon = {}) {
  QAction* action = menu.addAction(icon, MenuText(menu, text));
  action->setData(id);
}

// The fun-sounds folder as a menu: groups as sub-menus, sounds as items numbered from 2; the
// paths relative to the folder, "\\" separated as the files store them.
bool BuildSoundMenu(const std::filesystem::path& folder, const std::string& prefix, QMenu& menu,
                    std::vector<std::string>& paths) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return false;
  bool found = false;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory(error)) {
      auto* sub = new QMenu(&menu);
      sub->setTitle(MenuText(*sub, QString::fromStdString(name)));
      if (BuildSoundMenu(entry.path(), prefix + name + "\\", *sub, paths)) {
        menu.addMenu(sub);
        found = true;
      } else {
        delete sub;
      }
    } else if (HasSoundExtension(name)) {
      AddItem(menu, QString::fromStdString(entry.path().stem().string()), static_cast<int>(paths.size()) + kFirstItem);
      paths.push_back(prefix + name);
      found = true;
    }
  }
  return found;
}

}  // namespace

void CVocilexDlg::OnBnClickedEffect(int slot) {
  LogPoint("CVocilexDlg::OnBnClickedEffect");
  const int old = selectedEffect_;
  selectedEffect_ = slot;
  if (old == slot) CtrlSetSelEffect(-1);
  server_.EffectSetActive(selectedEffect_);
  ReportEffectErrors(selectedEffect_);
}

void CVocilexDlg::OnShcVoiceEffect(int slot) {
  const int selection = selectedEffect_ == slot ? -1 : slot;
  LogPoint("CVocilexDlg::CtrlSetSelEffect");
  CtrlSetSelEffect(selection);
  server_.EffectSetActive(selection);
  ReportEffectErrors(selection);
}

void CVocilexDlg::ReportEffectErrors(int slot) {
  const std::vector<std::string> errors = server_.ShowServiceErrors(WindowHandle(winId()));
  if (slot < 0 || slot >= kEffectSlots || slot != selectedEffect_ || errors.empty()) return;
  IniConfig effects;
  effects.LoadEffects();
  if (!EffectFailedToLoad(errors, effects, effects.effectNames[static_cast<size_t>(slot)])) return;
  LogPoint("CVocilexDlg::ReportEffectErrors", "the effect of slot %d did not load: switched off", slot);
  CtrlSetSelEffect(-1);
  server_.EffectSetActive(-1);
}

void CVocilexDlg::OnBnClickedSound(int slot) {
  LogPoint("CVocilexDlg::OnBnClickedSound");
  const int old = selectedBackSound_;
  selectedBackSound_ = slot;
  if (old == slot) CtrlSetSelBackSound(-1);
  server_.BackSetActive(selectedBackSound_);
}

void CVocilexDlg::OnShcBackSound(int slot) {
  const int selection = selectedBackSound_ == slot ? -1 : slot;
  CtrlSetSelBackSound(selection);
  server_.BackSetActive(selection);
}

void CVocilexDlg::ConfigEffect(int slot) {
  LogPoint("CVocilexDlg::ConfigEffect", "%d", slot);
  IniConfig effects;
  effects.LoadEffects();
  QMenu menu(this);
  for (size_t i = 0; i < effects.voiceEffects.size(); ++i) {
    const QImage picture =
        LoadEffectPicture(effects.voiceEffects[i].pic, kMenuPictureSize.width(), kMenuPictureSize.height());
    AddItem(menu, QString::fromStdString(effects.voiceEffects[i].name), static_cast<int>(i) + kFirstItem,
            picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
  }
  AddItem(menu, QString::fromStdString(TableText(kCancelItemId)), kEmptyItem);
  CFFButton* button = Controls().effectConfigs[slot];
  const int id = RunMenu(menu, button->mapToGlobal(QPoint(0, button->height())));
  if (id == 0) return;
  const std::string name = id == kEmptyItem ? std::string() : effects.voiceEffects[id - kFirstItem].name;
  server_.EffectSelect(slot, name);
  ReportEffectErrors(slot);
  Controls().effectRadios[slot]->SetCaption(QString::fromStdString(name));
  ShowEffectPicture(slot, name);
  EnableControls(server_.SrvIsWorking());
  if (name.empty() && slot == selectedEffect_) {
    server_.EffectSetActive(-1);
    CtrlSetSelEffect(-1);
  }
}

void CVocilexDlg::ConfigSound(int slot) {
  LogPoint("CVocilexDlg::ConfigSound", "%d", slot);
  std::vector<std::string> files;
  ListFiles(GetBackSoundsFolder(), "*.wav", files, false);
  ListFiles(GetBackSoundsFolder(), "*.mp3", files, false);
  QMenu menu(this);
  for (size_t i = 0; i < files.size(); ++i) {
    AddItem(menu, QString::fromStdString(std::filesystem::path(files[i]).stem().string()),
            static_cast<int>(i) + kFirstItem);
  }
  AddItem(menu, QString::fromStdString(TableText(kCancelItemId)), kEmptyItem);
  CFFButton* button = Controls().soundConfigs[slot];
  const int id = RunMenu(menu, button->mapToGlobal(QPoint(0, button->height())));
  if (id == 0) return;
  const std::string file = id == kEmptyItem ? std::string() : files[id - kFirstItem];
  const std::string shown = server_.BackSelect(slot, file);
  server_.ShowServiceErrors(WindowHandle(winId()));
  Controls().soundRadios[slot]->SetCaption(QString::fromStdString(shown));
  EnableControls(server_.SrvIsWorking());
  if (file.empty() && slot == selectedBackSound_) {
    server_.BackSetActive(-1);
    CtrlSetSelBackSound(-1);
  }
}

void CVocilexDlg::OnSliderMoved(int slot, int position) {
  server_.BackSetVolume(slot,
                        static_cast<uint16_t>(SliderVolume(position, Controls().soundSliders[slot]->IsVertical())));
}

void CVocilexDlg::OnMonitorSliderMoved(int position) {
  server_.MonitorSetVol(static_cast<uint16_t>(SliderVolume(position, Controls().monitorLevel->IsVertical())));
}

void CVocilexDlg::CtrlSetBackSndLvl(int slot, bool up) {
  CFFSliderCtrl* slider = Controls().soundSliders[slot];
  const int volume = std::clamp(SliderVolume(slider->GetPos(), slider->IsVertical()) + (up ? 10 : -10), 0, 100);
  LogPoint("CVocilexDlg::CtrlSetBackSndLvl");
  slider->SetPos(SliderPosition(volume, slider->IsVertical()));
  server_.BackSetVolume(slot, static_cast<uint16_t>(volume));
}

void CVocilexDlg::OnPlayEmotic(int index) {
  LogEnter("CVocilexDlg::OnPlayEmotic", "slot=%d", index);
  OnEmotics();
  CDvListBox* list = Controls().funSounds;
  const bool playing = index >= list->GetCount() || list->GetSel(index);
  const int current = list->CurrentItem();
  if (playing) {
    list->SetItemSel(index, false);
    server_.EmoticStop(static_cast<unsigned>(index));
  } else {
    list->SetItemSel(index, true);
    server_.EmoticPlay(static_cast<unsigned>(index));
  }
  list->SetCurrentItem(current);
}

void CVocilexDlg::CtrlDeselectEmotics() {
  LogPoint("CVocilexDlg::CtrlDeselectEmotics");
  CDvListBox* list = Controls().funSounds;
  for (int i = 0; i < list->GetCount(); ++i) list->SetItemSel(i, false);
}

void CVocilexDlg::ConfigEmotic(int index, const QPoint& at) {
  LogPoint("CVocilexDlg::ConfigEmotic", "%d", index);
  QMenu menu(this);
  std::vector<std::string> paths;
  BuildSoundMenu(GetEmoticSoundsFolder(), "", menu, paths);
  AddItem(menu, QString::fromStdString(TableText(kCancelItemId)), kEmptyItem);
  const int id = RunMenu(menu, at);
  if (id < kFirstItem) return;
  LogPoint("CVocilexDlg::ConfigEmotic", "nEmotic=%d", index);
  const std::string name = server_.EmoticSelect(static_cast<unsigned>(index), paths[id - kFirstItem]);
  CDvListBox* list = Controls().funSounds;
  if (index < list->GetCount()) {
    const bool selected = list->GetSel(index);
    // Replace the item's text: remove and insert at the same place.
    std::vector<QString> texts;
    for (int i = 0; i < list->GetCount(); ++i) texts.push_back(list->ItemText(i));
    texts[index] = QString::fromStdString(name);
    list->ResetContent();
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) list->InsertItem(i, texts[i]);
    list->SetItemSel(index, selected);
    list->SetCurrentItem(index);
  }
  server_.ShowServiceErrors(WindowHandle(winId()));
}

void CVocilexDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CVocilexDlg::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.first().isLocalFile()) ImportOwnSound(urls.first().toLocalFile().toStdString());
  event->acceptProposedAction();
}

bool CVocilexDlg::ImportOwnSound(const std::string& path) {
  LogEnter("CVocilexDlg::ImportOwnSound");
  if (!HasSoundExtension(path)) {
    PresentMessageBox(WindowHandle(winId()), "", "Format not supporting", 0);
    return false;
  }
  IniConfig config;
  config.LoadEmotics();
  // A sound dropped again takes its old slot; a new one takes a free slot, never another's,
  // and a different sound of the same name gets a name of its own.
  const std::string fileName = KeptSoundFileName(path, kOwnSoundsGroup);
  const std::string relative = GroupSoundPath(kOwnSoundsGroup, fileName);
  auto slot = std::find_if(config.funSounds.begin(), config.funSounds.end(),
                           [&](const FunSound& sound) { return sound.file == relative; });
  const int limit = FunSoundLimit(Controls().funSounds->MaxItems());
  if (slot == config.funSounds.end() && config.funSounds.size() >= static_cast<size_t>(limit)) {
    PresentMessageBox(WindowHandle(winId()), TableText(kTitleId), TableText(kFunSlotsFullId), mb::kIconWarning);
    return false;
  }
  const std::string destination = GetEmoticSoundPath(relative);
  const bool kept = FileExists(destination);  // with the same bytes: nothing to copy
  if (!kept && !ImportSoundFile(path, kOwnSoundsGroup, fileName, ExistingFile::kRefuse)) {
    PresentMessageBox(WindowHandle(winId()), TableText(kTitleId), GetLastErrorText(), mb::kIconError);
    return false;
  }
  size_t index = static_cast<size_t>(slot - config.funSounds.begin());
  if (slot == config.funSounds.end()) {
    config.funSounds.push_back({FileBaseName(fileName), relative});
    SetLastErrorText("");
    if (!config.SaveEmotics()) {
      // Not listed, so not kept: the folder stays as it was.
      if (!kept) ::unlink(destination.c_str());
      // The settings file's own box says why, unless its trouble has been told already.
      if (GetLastErrorText().empty()) {
        PresentMessageBox(WindowHandle(winId()), TableText(kTitleId),
                          FillResString(kSettingsNotWrittenId, {config.configPath}), mb::kIconError);
      }
      return false;
    }
    // The saved list is merged with what another program changed meanwhile: the sound's place
    // may have moved, and sounds it added may have taken the last slots.
    index = static_cast<size_t>(std::find_if(config.funSounds.begin(), config.funSounds.end(),
                                             [&](const FunSound& sound) { return sound.file == relative; }) -
                                config.funSounds.begin());
    TellUnplayableFunSounds(WindowHandle(winId()), config.funSounds, limit);
  } else {
    server_.EmoticStop(static_cast<unsigned>(index));
  }
  InitializeControls();
  server_.SrvUpdate();
  server_.EmoticPlay(static_cast<unsigned>(index));
  OnEmotics();
  return true;
}

void CVocilexDlg::OnBnClickedMonitor() {
  LogPoint("CVocilexDlg::OnBnClickedMonitor");
  const bool on = Controls().monitor->GetCheck() != 0;
  server_.MonitorSet(on);
  Controls().monitorLevel->Enable(on);
}

void CVocilexDlg::OnBnClickedStopallBtn() {
  LogPoint("CVocilexDlg::OnBnClickedStopallBtn");
  CtrlSetSelEffect(-1);
  CtrlSetSelBackSound(-1);
  CtrlDeselectEmotics();
  server_.EffectSetActive(-1);
  server_.BackSetActive(-1);
  server_.EmoticStopAll();
}

void CVocilexDlg::OnBnClickedRecord() {
  CFFButton* record = Controls().record;
  if (record->GetCheck() != 0) {
    if (onAir_)
      VcxMessageBox(WindowHandle(winId()), mb::kIconInformation, "%s", TableText(kRecordWhileOnAirId).c_str());
    // The conversation's other side plays into the card's second device while we record.
    playbackBeforeRecording_ = RealDefaultDeviceName(CSoundDevices::kRender);
    if (SetDefaultDevice(0, kRecordingDevice, nullptr)) {
      server_.RecStart();
      recording_ = true;
    } else {
      VcxMessageBox(WindowHandle(winId()), mb::kIconError,
                    "Cannot start record, because cannot set default playback device to \"%s\"", kRecordingDevice);
      record->SetCheck(0);
    }
    return;
  }
  StopRecording();
  SaveRecording();
}

void CVocilexDlg::StopRecording() {
  if (!recording_) return;
  recording_ = false;
  IniConfig config;
  config.LoadAll();
  server_.RecStop();
  // The configured monitor device gets the default back. No name, or one of the card's own
  // devices, would leave the call playing into the card (an empty name matches the first
  // device listed): the user's default from before the recording is taken then.
  std::string playback = config.monitor;
  if (playback.empty() || IsOwnVirtualDevice(playback)) playback = playbackBeforeRecording_;
  if (playback.empty() || !SetDefaultDevice(0, playback, nullptr)) {
    VcxMessageBox(WindowHandle(winId()), mb::kIconError, TableText(kPlaybackNotRestoredId).c_str(),
                  (playback.empty() ? config.monitor : playback).c_str());
  }
}

void CVocilexDlg::SaveRecording() {
  IniConfig config;
  config.LoadSys();
  const QString proposed = QString::fromStdString(ProposeRecordingName(config.recFolder));
  // "Name (*.wav)|*.wav||" in the table: the part before the first bar is the filter's name.
  const QString filter = QString::fromStdString(TableText(kWavFilterId)).section('|', 0, 0);
  for (;;) {
    const QString chosen = QString::fromStdString(CurrentGuiSeam().GetSaveFileName(
        WindowHandle(winId()), TableText(kSaveRecordingTitleId), proposed.toStdString(), filter.toStdString()));
    if (chosen.isEmpty()) {
      if (VcxMessageBox(WindowHandle(winId()), mb::kYesNo | mb::kIconQuestion, "%s",
                        TableText(kDiscardRecordingId).c_str()) == mb::kIdYes) {
        server_.RecSave("");  // discards; the service answers that nothing was written
        return;
      }
      continue;
    }
    std::string path = chosen.toStdString();
    if (std::filesystem::path(path).extension().empty()) path += ".wav";
    if (server_.RecSave(path)) return;
    // The recording is still held by the service: say why and let the user choose again.
    VcxMessageBox(WindowHandle(winId()), mb::kIconError, TableText(kRecordingNotSavedId).c_str(), path.c_str());
  }
}

void CVocilexDlg::OnOptions() {
  LogEnter("CVocilexDlg::OnOptions");
  dragStart_ = QPoint(-1, -1);
  RunOptionsSheet(this);
  // Whatever the sheet applied is in the files now: the window and its hot keys follow them.
  server_.ReloadConfig();
  InitializeControls();
  LogLeave("CVocilexDlg::OnOptions");
}

void CVocilexDlg::OnBnClickedAbout() {
  LogPoint("CVocilexDlg::OnBnClickedAbout");
  dragStart_ = QPoint(-1, -1);
  CAboutDlg about(this);
  about.exec();
}

void CVocilexDlg::ShowHelp() { HelpShow(WindowHandle(winId()), kMainWindowHelpId); }

void CVocilexDlg::OnMinimize() {
  LogPoint("CVocilexDlg::OnMinimize");
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    if (tray_ == nullptr) {
      tray_ = new QSystemTrayIcon(windowIcon(), this);
      connect(tray_, &QSystemTrayIcon::activated, this, &CVocilexDlg::OnTrayNotify);
      auto* menu = new QMenu(this);
      menu->addAction(QString::fromStdString(TableText(kTrayExitId)), this, &CVocilexDlg::OnExit);
      tray_->setContextMenu(menu);
    }
    tray_->show();
    hide();
  } else {
    // Without a tray the window must stay reachable: minimise it normally.
    showMinimized();
  }
}

void CVocilexDlg::OnTrayNotify(QSystemTrayIcon::ActivationReason reason) {
  // A double click brings the window back; the context menu has Exit; other clicks do nothing.
  if (reason != QSystemTrayIcon::DoubleClick) return;
  if (tray_ != nullptr) tray_->hide();
  RefreshRadios();
  showNormal();
  raise();
  activateWindow();
}

void CVocilexDlg::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Minimising from the desktop hides into the tray as the Minimize button does.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && QSystemTrayIcon::isSystemTrayAvailable()) {
    QMetaObject::invokeMethod(this, &CVocilexDlg::OnMinimize, Qt::QueuedConnection);
  }
  if (event->type() == QEvent::WindowStateChange && !isMinimized()) ResumeOsci();
  if (event->type() == QEvent::WindowStateChange) FollowShown();
}

void CVocilexDlg::OnExit() {
  if (destroyed_) return;
  // Leaving while recording must give the user's playback device back.
  if (recording_) {
    Controls().record->SetCheck(0);
    StopRecording();
    SaveRecording();
  }
  if (tray_ != nullptr) tray_->hide();
  OnDestroy();
  hide();
  emit finished();
}

void CVocilexDlg::OnShortCut(int action) {
  LogPoint("CVocilexDlg::OnShortCut", "key=%d", action);
  switch (action) {
    case 0:
    case 1:
    case 2: OnShcVoiceEffect(action); break;
    case 3:
      // The hot key switches monitoring, as a user pressing it expects.
      Controls().monitor->SetCheck(Controls().monitor->GetCheck() ? 0 : 1);
      OnBnClickedMonitor();
      break;
    case 4:
    case 5:
    case 6: OnPlayEmotic(action - 4); break;
    case 7: OnShcBackSound(0); break;
    case 8: CtrlSetBackSndLvl(0, true); break;
    case 9: CtrlSetBackSndLvl(0, false); break;
    case 10: OnShcBackSound(1); break;
    case 11: CtrlSetBackSndLvl(1, true); break;
    case 12: CtrlSetBackSndLvl(1, false); break;
    case 13: OnShcBackSound(2); break;
    case 14: CtrlSetBackSndLvl(2, true); break;
    case 15: CtrlSetBackSndLvl(2, false); break;
    case 16: OnBnClickedStopallBtn(); break;
    default: break;
  }
}

}  // namespace vocilex

/*
 * Lays out the page, fills it from the working record and stores the user's choices there. A new
 * recording device goes through GuiSelectInMixer, which rebuilds the source list and ends in
 * UpdateCfg; a new playback device or source goes to UpdateCfg directly. The autostart box
 * bypasses the record and changes the desktop entry. A restart runs on its own thread and reports
 * back through a queued call to OnRestartDone; until that call joins the thread, its joinable
 * state marks the restart as running.
 */
#include "gui/options/general_pages/general_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/engine/pa_error.h"
#include "audio/engine/sound_devices.h"
#include "gui/common/gui_seam.h"
#include "gui/common/help.h"
#include "gui/common/message_boxes.h"
#include "gui/common/own_device_filter.h"
#include "gui/options/data_files/dialog_texts.h"
#include "gui/options/general_pages/autostart_entry.h"
#include "gui/options/general_pages/page_texts.h"
#include "gui/options/general_pages/service_restart.h"

namespace vocilex {

namespace {

// Texts of the restart button: the first while a restart runs, the second when it can be pressed.
constexpr unsigned kRestartingId = 114;
constexpr unsigned kRestartId = 115;
// Labels without a control id of their own.
constexpr unsigned kServiceLabel = 9001;
constexpr unsigned kStartupLabel = 9002;
constexpr unsigned kSoundDevicesLabel = 9003;
constexpr unsigned kFolderLabel = 9004;
constexpr unsigned kAutostartNotChangedId = 9005;

// Sorted names with the empty entry ("no device") first.
void FillDeviceList(QComboBox& list, std::vector<std::string> names) {
  // The names are a copy, so sorting them leaves the caller's list in its own order.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  });
  list.clear();
  list.addItem(QString());
  for (const std::string& name : names) list.addItem(QString::fromStdString(name));
}

// Selects the first entry that begins with text (without regard to case); the empty entry for
// an empty text; nothing when no entry matches.
void SelectByPrefix(QComboBox& list, const std::string& text) {
  const QString prefix = QString::fromStdString(text);
  for (int i = 0; i < list.count(); ++i) {
    const QString entry = list.itemText(i);
    // Every string starts with an empty prefix, so an empty text is matched against the empty
    // entry explicitly. With a stored "test mic" the entry "Test Microphone" is selected.
    if (prefix.isEmpty() ? entry.isEmpty() : entry.startsWith(prefix, Qt::CaseInsensitive)) {
      list.setCurrentIndex(i);
      return;
    }
  }
  list.setCurrentIndex(-1);
}

// No selection (index -1) and the empty first entry both give an empty name, which the page treats
// as "no device".
std::string SelectedName(const QComboBox& list) {
  return list.currentIndex() < 0 ? "" : list.currentText().toStdString();
}

}  // namespace

// The widgets are children of the page, so Qt deletes them with it and the members are plain
// pointers. The lists stay empty until OnInitDialog fills them.
CPgSoundCard::CPgSoundCard(COptionsSheet& sheet)
    : COptionsPage(sheet, kDialogId, DialogText(kDialogId, 0)),
      recording_(new QComboBox(this)),
      playback_(new QComboBox(this)),
      source_(new QComboBox(this)),
      restart_(new QPushButton(TableQString(kRestartId), this)),
      autostart_(new QCheckBox(DialogText(kDialogId, 1022), this)),
      folder_(new QLineEdit(this)),
      browse_(new QPushButton(DialogText(kDialogId, 1129), this)) {
  recording_->setObjectName("recording");
  playback_->setObjectName("playback");
  source_->setObjectName("source");
  restart_->setObjectName("restart");
  autostart_->setObjectName("autostart");
  folder_->setObjectName("folder");
  browse_->setObjectName("browse");
  folder_->setReadOnly(true);
  // With this policy the width does not follow the longest entry, so a long device name cannot
  // stretch the page.
  for (QComboBox* list : {recording_, playback_, source_})
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

  auto* devices = new QGroupBox(DialogText(kDialogId, kSoundDevicesLabel), this);
  auto* deviceForm = new QFormLayout(devices);
  deviceForm->addRow(DialogText(kDialogId, 1060), recording_);
  deviceForm->addRow(DialogText(kDialogId, 1061), playback_);
  deviceForm->addRow(DialogText(kDialogId, 1072), source_);

  auto* service = new QGroupBox(DialogText(kDialogId, kServiceLabel), this);
  auto* serviceRow = new QHBoxLayout(service);
  serviceRow->addWidget(restart_);
  serviceRow->addStretch(1);

  auto* startup = new QGroupBox(DialogText(kDialogId, kStartupLabel), this);
  auto* startupRow = new QHBoxLayout(startup);
  startupRow->addWidget(autostart_);
  startupRow->addStretch(1);

  auto* recordings = new QGroupBox(DialogText(kDialogId, kFolderLabel), this);
  auto* folderRow = new QHBoxLayout(recordings);
  folderRow->addWidget(folder_, 1);
  folderRow->addWidget(browse_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(devices);
  layout->addWidget(service);
  layout->addWidget(startup);
  layout->addWidget(recordings);
  layout->addStretch(1);

  // The activated signal comes from a user's choice and not from clear or setCurrentIndex. Filling
  // the lists in code therefore neither marks the page as modified nor re-enters these handlers.
  connect(recording_, &QComboBox::activated, this, [this] { OnCbnSelchangeDevInput(); });
  connect(playback_, &QComboBox::activated, this, [this] { OnDeviceChanged(); });
  connect(source_, &QComboBox::activated, this, [this] { OnDeviceChanged(); });
  // Likewise clicked is not sent by setChecked, so OnAutostartClicked can correct the box without
  // calling itself.
  connect(autostart_, &QCheckBox::clicked, this, [this](bool checked) { OnAutostartClicked(checked); });
  connect(restart_, &QPushButton::clicked, this, [this] { OnBnClickedRestart(); });
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

CPgSoundCard::~CPgSoundCard() {
  // The flag is set before the join so that the restart can end early. The join has to happen
  // here: the thread uses this page's members, and destroying a std::thread that is still joinable
  // ends the program.
  cancelRestart_ = true;
  if (restartThread_.joinable()) restartThread_.join();
  mixer_.Close();
}

bool CPgSoundCard::OnInitDialog() {
  autostart_->setChecked(IsAutostartOn(GetModulePath()));
  ShowFolder(working_->recFolder);
  std::vector<std::string> recordingNames;
  std::vector<std::string> playbackNames;
  PaGetSoundDevList(recordingNames, 1);
  PaGetSoundDevList(playbackNames, 2);
  RemoveOwnVirtualDevices(recordingNames);
  RemoveOwnVirtualDevices(playbackNames);
  FillDeviceList(*recording_, recordingNames);
  FillDeviceList(*playback_, playbackNames);
  SelectByPrefix(*recording_, working_->input);
  SelectByPrefix(*playback_, working_->monitor);
  // This must come last: it ends in UpdateCfg, which copies the selections of all the lists into
  // the record. Run before the playback device is selected, it would overwrite the stored monitor
  // name.
  GuiSelectInMixer(working_->input);
  return true;
}

void CPgSoundCard::ShowHelp() { HelpShow(WindowHandle(winId()), kDialogId); }

// Rebuilds the source list for a recording device. Each branch ends in UpdateCfg, also after an
// error message, so the record follows what the lists show.
void CPgSoundCard::GuiSelectInMixer(const std::string& deviceName) {
  source_->clear();
  if (deviceName.empty()) {
    source_->setEnabled(false);
    mixer_.Close();
  } else {
    unsigned mixerId = 0;
    const int error = PaGetMixerIdByName(deviceName, 1, &mixerId);
    if (error != 0) {
      VcxMessageBox(WindowHandle(winId()), mb::kIconWarning, "%s", PaErrorText(error).c_str());
    } else if (mixer_.Open(mixerId, 0)) {
      std::vector<MixerLine> sources;
      mixer_.GetSources(sources);
      for (const MixerLine& line : sources) source_->addItem(QString::fromStdString(line.name));
      // The selected source is taken from the mixer and not from the record's mixInSrc, which
      // UpdateCfg then replaces.
      std::string selected;
      mixer_.GetSelectedSourceName(selected);
      SelectByPrefix(*source_, selected);
    }
    source_->setEnabled(mixer_.IsOpen() && mixer_.HasSources());
  }
  UpdateCfg();
}

void CPgSoundCard::ShowFolder(const std::string& folder) {
  folder_->setText(QString::fromStdString(folder));
  folder_->setToolTip(folder_->text());
  // Puts the start of a long path in view; the tooltip holds the whole of it.
  folder_->setCursorPosition(0);
}

// Stores full entry names, so a record that held only the beginning of a device name holds the
// whole name after this.
void CPgSoundCard::UpdateCfg() {
  const std::string input = SelectedName(*recording_);
  working_->input = input;
  // The whole && chain is the condition of the choice: a source is stored only for a chosen device
  // whose mixer is open and has sources, otherwise mixInSrc becomes empty.
  working_->mixInSrc = !input.empty() && mixer_.IsOpen() && mixer_.HasSources() ? SelectedName(*source_) : "";
  working_->monitor = SelectedName(*playback_);
}

// The sources belong to the recording device, so they are listed anew; UpdateCfg runs at the end
// of that call.
void CPgSoundCard::OnCbnSelchangeDevInput() {
  SetModified(true);
  GuiSelectInMixer(SelectedName(*recording_));
}

void CPgSoundCard::OnDeviceChanged() {
  SetModified(true);
  UpdateCfg();
}

void CPgSoundCard::OnAutostartClicked(bool checked) {
  if (!SetAutostart(checked, GetModulePath())) {
    VcxMessageBox(WindowHandle(winId()), mb::kIconError,
                  DialogText(kDialogId, kAutostartNotChangedId).toUtf8().constData(), AutostartEntryPath().c_str());
  }
  // The box shows what the entry says now.
  autostart_->setChecked(IsAutostartOn(GetModulePath()));
}

void CPgSoundCard::OnBnClickedRestart() {
  LogPoint("CPgSoundCard::OnBnClickedRestart");
  if (restartThread_.joinable()) return;  // one restart at a time
  restart_->setEnabled(false);
  restart_->setText(TableQString(kRestartingId));
  // Reset before the thread starts, because the thread passes this flag on as its signal to stop.
  cancelRestart_ = false;
  restartThread_ = std::thread([this] {
    const std::string error = RestartVoiceService(cancelRestart_);
    // Widgets belong to the GUI thread: the result goes there. The destructor joins this
    // thread before the page is gone, and a page that is gone drops the call.
    QMetaObject::invokeMethod(
        this, [this, error] { OnRestartDone(error); }, Qt::QueuedConnection);
  });
}

void CPgSoundCard::OnRestartDone(const std::string& error) {
  // Queuing this call was the thread's last step, so the join hardly waits. It also makes the
  // thread object free for the next restart, as assigning to a joinable std::thread would end the
  // program.
  if (restartThread_.joinable()) restartThread_.join();
  restart_->setEnabled(true);
  restart_->setText(TableQString(kRestartId));
  // The text is passed as an argument and not as the format, so a '%' in it is printed as it is.
  if (!error.empty()) VcxMessageBox(WindowHandle(winId()), mb::kIconError, "%s", error.c_str());
  emit RestartFinished();
}

void CPgSoundCard::OnBrowse() {
  const std::string chosen = CurrentGuiSeam().GetExistingDirectory(
      WindowHandle(winId()), DialogText(kDialogId, kFolderLabel).toStdString(), working_->recFolder);
  // An empty answer means that no folder was chosen: the field, the record and the modified state
  // stay as they were.
  if (chosen.empty()) return;
  ShowFolder(chosen);
  working_->recFolder = chosen;
  SetModified(true);
}

}  // namespace vocilex

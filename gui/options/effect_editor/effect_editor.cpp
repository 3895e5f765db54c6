#include "gui/options/effect_editor/effect_editor.h"

#include <strings.h>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "audio/base/error_texts.h"
#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/config/crash_record.h"
#include "audio/config/ini_value_readers.h"
#include "gui/common/dialog_look.h"
#include "gui/common/gui_seam.h"
#include "gui/common/help.h"
#include "gui/common/message_boxes.h"
#include "gui/options/effect_editor/editor_stacking.h"
#include "gui/options/effect_editor/effect_editor_look.h"
#include "gui/shell/vocilex_server_client.h"
#include "gui/skin/main_window_skin.h"
#include "service/dbus/bus_names.h"

#include "gui/options/data_files/data_files.h"
#include "gui/options/data_files/dialog_texts.h"
#include "gui/options/data_files/effect_picture.h"
#include "gui/options/data_files/file_error_boxes.h"
#include "gui/options/data_files/picture_chooser.h"
#include "gui/options/data_files/voice_effect_edits.h"

namespace vocilex {
namespace {

constexpr unsigned kVstExistsId = 138;
constexpr unsigned kVstFilterId = 228;
constexpr unsigned kLoadErrorId = 266;
constexpr unsigned kNameExistsId = 267;
constexpr unsigned kDeleteWarningId = 269;
constexpr unsigned kInUseId = 270;
// The plug-ins get a moment to settle in the test server before the dialog goes on.
constexpr int kSettleDelayMs = 500;
constexpr int kArrangeDelayMs = 30;

// Control ids of the dialog's texts; labels without a control of their own from 9001.
constexpr unsigned kOkButton = 1;
constexpr unsigned kCancelButton = 2;
constexpr unsigned kHelpButton = 9;
constexpr unsigned kUseButtons[] = {3, 4, 5};
constexpr unsigned kImportButtons[] = {1161, 1163, 1167};
constexpr unsigned kDeleteButtons[] = {1162, 1165, 1168};
constexpr unsigned kUseEqualizerBox = 1119;
constexpr unsigned kUseFilterBox = 1121;
constexpr unsigned kSetPictureButton = 1128;
constexpr unsigned kNameLabel = 9001;
constexpr unsigned kUsedEffectLabel = 9002;
constexpr unsigned kAvailableLabels[] = {9003, 9004, 9005};
constexpr unsigned kHeadingLabels[] = {9006, 9007, 9008};
constexpr unsigned kImportCaption = 9009;
constexpr unsigned kTestServerGoneText = 9010;
constexpr unsigned kRestartQuestion = 9011;
constexpr unsigned kNameTooLongText = 9012;

QString Text(unsigned control) { return DialogText(CEditEffect::kDialogId, control); }

// Sets a property the style sheet reads and applies it again.
void RefreshStyle(QWidget* widget, const char* property, bool value) {
  if (widget->property(property).toBool() == value && widget->property(property).isValid()) return;
  widget->setProperty(property, value);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// The name goes into both configuration files, which keep that many characters of a text.
bool NameFitsTheConfiguration(const QString& name) {
  return static_cast<size_t>(name.toUcs4().size()) <= kIniValueCharacters;
}

// "VST plug-ins (*.so)|*.so||" as a Qt name filter: its first description.
std::string NameFilter(const std::string& stored) { return stored.substr(0, stored.find('|')); }

}  // namespace

bool EditVoiceEffect(QWidget* parent, bool isNew, VoiceEffectInfo& entry, IniConfig& savedCfg, IniConfig& workingCfg) {
  CEditEffect dialog(parent, isNew, &entry, &savedCfg, &workingCfg, GetServer());
  return dialog.exec() == QDialog::Accepted;
}

CEditEffect::CEditEffect(QWidget* parent, bool isNew, VoiceEffectInfo* entry, IniConfig* savedCfg,
                         IniConfig* workingCfg, CVocilexServer& server)
    : QDialog(parent),
      entry_(entry),
      savedCfg_(savedCfg),
      workingCfg_(workingCfg),
      server_(server),
      isNew_(isNew),
      nameAtOpen_(entry->name) {
  setObjectName(QStringLiteral("EditVoiceEffect"));
  setWindowTitle(Text(0));
  BuildControls();
  // A dragged window moves in many small steps: the editors follow once it pauses.
  arrangeTimer_ = new QTimer(this);
  arrangeTimer_->setSingleShot(true);
  arrangeTimer_->setInterval(kArrangeDelayMs);
  connect(arrangeTimer_, &QTimer::timeout, this, [this] { ArrangeEditors(); });
  // The test server runs in a process of its own: when it goes, the live test goes with it.
  testServerWatcher_ = new QDBusServiceWatcher(QLatin1String(kTestServerBusName), QDBusConnection::sessionBus(),
                                               QDBusServiceWatcher::WatchForUnregistration, this);
  connect(testServerWatcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { OnTestServerGone(); });
  // The editors follow the options sheet as well as this dialog.
  if (parent != nullptr) {
    sheetWindow_ = parent->window();
    sheetWindow_->installEventFilter(this);
  }
}

CEditEffect::~CEditEffect() {
  if (sheetWindow_ != nullptr) sheetWindow_->removeEventFilter(this);
  StopLiveTest();
}

QWidget* CEditEffect::BuildKindGroup(int kind) {
  auto* group = new QFrame(this);
  group->setObjectName(QStringLiteral("kindGroup"));
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(12, 10, 12, 12);
  layout->setSpacing(6);
  KindControls& c = kinds_[static_cast<size_t>(kind)];

  auto* heading = new QLabel(Text(kHeadingLabels[kind]), group);
  heading->setObjectName(QStringLiteral("sectionLabel"));
  layout->addWidget(heading);
  if (kind == 0) {
    layout->addWidget(new QLabel(Text(kUsedEffectLabel), group));
  } else {
    c.useBox = new QCheckBox(Text(kind == 1 ? kUseFilterBox : kUseEqualizerBox), group);
    layout->addWidget(c.useBox);
    connect(c.useBox, &QCheckBox::clicked, this, [this, kind] {
      UpdateControls();
      OnUseBox(kind);
    });
  }
  c.inUse = new QLabel(group);
  c.inUse->setObjectName(QStringLiteral("inUse"));
  c.inUse->setTextFormat(Qt::PlainText);  // a plug-in's file name, never markup
  c.inUse->setMinimumHeight(24);
  layout->addWidget(c.inUse);

  layout->addWidget(new QLabel(Text(kAvailableLabels[kind]), group));
  c.list = new QListWidget(group);
  c.list->setSortingEnabled(true);
  c.list->setMinimumSize(180, 150);
  layout->addWidget(c.list, 1);
  connect(c.list, &QListWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
  connect(c.list, &QListWidget::itemDoubleClicked, this, [this, kind] {
    if (kinds_[static_cast<size_t>(kind)].use->isEnabled()) OnUse(kind);
  });

  // "Use" across the panel, the file commands below it: the panels stay narrow enough for the
  // editor windows beside the dialog.
  auto* buttons = new QGridLayout;
  buttons->setSpacing(6);
  c.use = new QPushButton(Text(kUseButtons[kind]), group);
  c.use->setObjectName(QStringLiteral("useButton"));
  c.import = new QPushButton(Text(kImportButtons[kind]), group);
  c.remove = new QPushButton(Text(kDeleteButtons[kind]), group);
  for (QPushButton* button : {c.use, c.import, c.remove}) button->setAutoDefault(false);
  buttons->addWidget(c.use, 0, 0, 1, 2);
  buttons->addWidget(c.import, 1, 0);
  buttons->addWidget(c.remove, 1, 1);
  layout->addLayout(buttons);
  connect(c.use, &QPushButton::clicked, this, [this, kind] { OnUse(kind); });
  connect(c.import, &QPushButton::clicked, this, [this, kind] { OnImport(kind); });
  connect(c.remove, &QPushButton::clicked, this, [this, kind] { OnDelete(kind); });
  return group;
}

void CEditEffect::BuildControls() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(16, 16, 16, 12);
  root->setSpacing(12);

  auto* top = new QHBoxLayout;
  preview_ = new QLabel(this);
  preview_->setObjectName(QStringLiteral("picturePreview"));
  preview_->setFixedSize(56, 56);
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setProperty("empty", true);
  top->addWidget(preview_);
  auto* nameColumn = new QVBoxLayout;
  nameColumn->addWidget(new QLabel(Text(kNameLabel), this));
  name_ = new QLineEdit(this);
  nameColumn->addWidget(name_);
  // Said while typing, so that a name is never cut without a word.
  nameTooLong_ = new QLabel(Text(kNameTooLongText).arg(kIniValueCharacters), this);
  nameTooLong_->setObjectName(QStringLiteral("nameTooLong"));
  nameTooLong_->setWordWrap(true);
  nameTooLong_->hide();
  nameColumn->addWidget(nameTooLong_);
  top->addLayout(nameColumn, 1);
  setPicture_ = new QPushButton(Text(kSetPictureButton), this);
  setPicture_->setAutoDefault(false);
  top->addWidget(setPicture_, 0, Qt::AlignBottom);
  root->addLayout(top);
  connect(name_, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  connect(setPicture_, &QPushButton::clicked, this, [this] { OnSetPicture(); });

  auto* groups = new QHBoxLayout;
  groups->setSpacing(12);
  for (int kind = 0; kind < kKinds; ++kind) groups->addWidget(BuildKindGroup(kind), 1);
  root->addLayout(groups, 1);

  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  ok_ = box->button(QDialogButtonBox::Ok);
  ok_->setText(Text(kOkButton));
  box->button(QDialogButtonBox::Cancel)->setText(Text(kCancelButton));
  box->button(QDialogButtonBox::Help)->setText(Text(kHelpButton));
  root->addWidget(box);
  connect(box, &QDialogButtonBox::accepted, this, &CEditEffect::accept);
  connect(box, &QDialogButtonBox::rejected, this, &CEditEffect::reject);
  connect(box, &QDialogButtonBox::helpRequested, this, [this] { HelpShow(OwnerHandle(), kDialogId); });
  for (QAbstractButton* button : box->buttons()) button->setIcon(QIcon());
  ApplyDialogLook(*this);
  setStyleSheet(EditorStyleSheet());
  // The style draws the check boxes from their own palette, which the style sheet leaves light.
  for (const KindControls& c : kinds_) {
    if (c.useBox != nullptr) c.useBox->setPalette(DialogPalette());
  }
  UpdateControls();
}

WindowHandle CEditEffect::OwnerHandle() { return static_cast<WindowHandle>(winId()); }

void CEditEffect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!opening_) {
    opening_ = true;
    // Once the window exists on the screen, so that the editors can be owned by it.
    QTimer::singleShot(0, this, [this] { OnInitDialog(); });
  }
}

void CEditEffect::OnInitDialog() {
  if (stopped_) return;  // closed before it opened
  LogEnter("CEditEffect::OnInitDialog");
  if (!isNew_) {
    name_->setText(QString::fromStdString(entry_->name));
    UpdatePicPreview();
  }
  // Says once, over this dialog, why there will be no live test.
  server_.TestReloadObject(OwnerHandle());
  for (int kind = 0; kind < kKinds; ++kind) {
    UpdateVstList(kind);
    if (isNew_) continue;
    const VstSlotInfo& slot = *entry_->Slot(kind);
    if (slot.vst.empty()) continue;
    KindControls& c = kinds_[static_cast<size_t>(kind)];
    for (int row = 0; row < c.list->count(); ++row) {
      QListWidgetItem* item = c.list->item(row);
      if (!SameIgnoringCase(item->text().toStdString(), slot.vst)) continue;
      if (c.useBox != nullptr) c.useBox->setChecked(true);
      c.list->setCurrentItem(item);
      ConfigEffect(kind, slot.vst, &slot.params);
      break;
    }
  }
  QTimer::singleShot(kSettleDelayMs, this, [this] { FinishOpening(); });
}

void CEditEffect::FinishOpening() {
  if (stopped_) return;  // closed meanwhile: nothing may play any more
  // Calls behind a load that the server holds open would wait for it: the entry's plug-ins first.
  finishAfterLoads_ = LoadPending();
  if (finishAfterLoads_) return;
  UpdateControls();
  server_.TestStart();
  started_ = true;
  ArrangeEditors();
  LogLeave("CEditEffect::OnInitDialog");
}

void CEditEffect::UpdateVstList(int kind) {
  QListWidget* list = kinds_[static_cast<size_t>(kind)].list;
  list->clear();
  std::vector<std::string> names;
  ListVstFiles(kind, names);
  for (const std::string& name : names) list->addItem(QString::fromStdString(name));
}

bool CEditEffect::KindEnabled(int kind) const {
  const KindControls& c = kinds_[static_cast<size_t>(kind)];
  return c.useBox == nullptr || c.useBox->isChecked();
}

std::string CEditEffect::InUseName(int kind) const {
  return kinds_[static_cast<size_t>(kind)].inUse->text().toStdString();
}

void CEditEffect::UpdateControls() {
  const bool nameFits = NameFitsTheConfiguration(name_->text());
  nameTooLong_->setVisible(!nameFits);
  // While a plug-in loads, what talks to the test server waits: the name stays editable.
  const bool idle = !LoadPending();
  ok_->setEnabled(idle && !name_->text().isEmpty() && nameFits && !kinds_[0].inUse->text().isEmpty());
  for (int kind = 0; kind < kKinds; ++kind) {
    KindControls& c = kinds_[static_cast<size_t>(kind)];
    RefreshStyle(c.inUse, "empty", c.inUse->text().isEmpty());
    c.list->setEnabled(KindEnabled(kind));
    if (c.useBox != nullptr) c.useBox->setEnabled(idle);
    const bool selected = idle && c.list->isEnabled() && !c.list->selectedItems().isEmpty();
    c.use->setEnabled(selected);
    c.remove->setEnabled(selected);
    c.import->setEnabled(idle);
  }
}

void CEditEffect::ConfigEffect(int kind, const std::string& name, const std::vector<VstParam>* values) {
  // A plug-in shows as used only once it runs.
  if (!name.empty()) kinds_[static_cast<size_t>(kind)].inUse->clear();
  loads_.push_back({kind, name, values != nullptr, values != nullptr ? *values : std::vector<VstParam>()});
  RunNextLoad();
}

void CEditEffect::RunNextLoad() {
  while (!loadRunning_ && !loads_.empty()) {
    const LoadRequest request = std::move(loads_.front());
    loads_.pop_front();
    LogEnter("CEditEffect::ConfigEffect", "%d %s", request.kind, request.name.c_str());
    const bool unloaded = server_.TestVeUnLoad(request.kind);
    if (request.name.empty()) continue;
    if (!unloaded) {
      // No live test (no test server): the choice stands untried.
      kinds_[static_cast<size_t>(request.kind)].inUse->setText(QString::fromStdString(request.name));
      continue;
    }
    server_.TestStart();
    const std::string path = GetVstPath(request.kind, request.name);
    loadRunning_ = true;
    server_.TestVeLoadAsync(request.kind, path, this, [this, request, path](uint32_t error) {
      loadRunning_ = false;
      OnLoaded(request, path, error);
      RunNextLoad();
    });
  }
  UpdateControls();
  if (!LoadPending() && finishAfterLoads_) FinishOpening();
}

void CEditEffect::OnLoaded(const LoadRequest& request, const std::string& path, uint32_t error) {
  if (stopped_) return;
  if (error != 0) {
    const std::string reason = VcxVstErrorText(static_cast<int>(error));
    LogPoint("CEditEffect::ConfigEffect", "Error loading VST plug-in: %s (%s)", path.c_str(), reason.c_str());
    VcxMessageBox(OwnerHandle(), mb::kIconError, TableText(kLoadErrorId).c_str(), path.c_str(), reason.c_str());
    return;
  }
  kinds_[static_cast<size_t>(request.kind)].inUse->setText(QString::fromStdString(request.name));
  if (request.withValues) server_.TestVeSetParams(request.kind, request.values);
  server_.TestVeShowConfig(request.kind, OwnerHandle(), this, [this] { ArrangeEditors(); });
  ArrangeEditors();
}

void CEditEffect::OnUse(int kind) {
  KindControls& c = kinds_[static_cast<size_t>(kind)];
  QListWidgetItem* item = c.list->currentItem();
  if (item == nullptr || !item->isSelected()) return;
  // A freshly chosen plug-in starts with its own default values.
  ConfigEffect(kind, item->text().toStdString(), nullptr);
  QTimer::singleShot(kSettleDelayMs, this, [this] {
    if (!stopped_) UpdateControls();
  });
}

void CEditEffect::OnUseBox(int kind) {
  KindControls& c = kinds_[static_cast<size_t>(kind)];
  VstSlotInfo& slot = *entry_->Slot(kind);
  const std::string label = InUseName(kind);
  if (!c.useBox->isChecked()) {
    // Remembered in the entry, so that checking the box again brings the same plug-in back.
    std::vector<VstParam> values;
    if (!label.empty()) {
      if (label == slot.vst) values = slot.params;  // kept when the server cannot answer
      server_.TestVeGetParams(kind, values);
    }
    ConfigEffect(kind, {}, nullptr);
    slot.vst = label;
    slot.params = std::move(values);
  } else if (!label.empty()) {
    ConfigEffect(kind, slot.vst, &slot.params);
  }
}

void CEditEffect::OnImport(int kind) {
  const std::string path = CurrentGuiSeam().GetOpenFileName(OwnerHandle(), Text(kImportCaption).toStdString(), {},
                                                            NameFilter(TableText(kVstFilterId)));
  if (!path.empty()) VstImport(kind, path);
}

bool CEditEffect::VstImport(int kind, const std::string& path) {
  const std::string name = PlugInNameFromPath(path);
  const std::string destination = GetVstPath(kind, name);
  std::error_code error;
  if (std::filesystem::equivalent(path, destination, error)) return false;
  const bool replacing = VstExists(kind, name);
  if (replacing) {
    if (VcxMessageBox(OwnerHandle(), mb::kYesNo | mb::kIconWarning, TableText(kVstExistsId).c_str(), name.c_str()) !=
        mb::kIdYes) {
      return true;
    }
    if (IsInServiceUse(kind, name)) return false;
  }
  // A replaced plug-in goes with its settings, as a deleted one does, but only once the new
  // file is completely in its place: a failed import keeps the old file and every use of it.
  if (!ImportVstFile(kind, OwnerHandle(), path, replacing ? ExistingFile::kReplace : ExistingFile::kRefuse)) {
    ShowLastFileError(OwnerHandle());
    return false;
  }
  if (replacing) {
    ReleaseFromLiveTest(kind, name);
    ForgetVstEverywhere(kind, name, *savedCfg_, *workingCfg_);
  }
  UpdateVstList(kind);
  UpdateControls();
  return true;
}

void CEditEffect::OnDelete(int kind) {
  QListWidgetItem* item = kinds_[static_cast<size_t>(kind)].list->currentItem();
  if (item == nullptr || !item->isSelected()) return;
  // Only an explicit Yes deletes: closing the question keeps the file.
  if (VcxMessageBox(OwnerHandle(), mb::kYesNo | mb::kIconWarning, "%s", TableText(kDeleteWarningId).c_str()) !=
      mb::kIdYes) {
    return;
  }
  VstDelete(kind, item->text().toStdString());
}

bool CEditEffect::IsInServiceUse(int kind, const std::string& name) {
  // A plug-in that one of the service's three effect slots uses stays while the service runs.
  if (!server_.SrvIsWorking() || !IsVstInServiceSlot(*savedCfg_, kind, name)) return false;
  VcxMessageBox(OwnerHandle(), mb::kIconError, "%s", TableText(kInUseId).c_str());
  UpdateControls();
  return true;
}

void CEditEffect::ReleaseFromLiveTest(int kind, const std::string& name) {
  if (!SameIgnoringCase(InUseName(kind), name)) return;
  ConfigEffect(kind, {}, nullptr);
  kinds_[static_cast<size_t>(kind)].inUse->clear();
}

bool CEditEffect::VstDelete(int kind, const std::string& name) {
  LogEnter("CEditEffect::VstDelete", "%d %s", kind, name.c_str());
  if (IsInServiceUse(kind, name)) return false;
  ReleaseFromLiveTest(kind, name);
  const bool deleted = DeleteVstAndForget(kind, name, *savedCfg_, *workingCfg_, OwnerHandle());
  UpdateVstList(kind);
  UpdateControls();
  return deleted;
}

void CEditEffect::OnSetPicture() {
  COpenPicDialog chooser(this, workingCfg_);
  if (chooser.exec() != QDialog::Accepted) return;
  entry_->pic = chooser.selectedName;
  UpdatePicPreview();
}

void CEditEffect::UpdatePicPreview() {
  previewImage_ = LoadEffectPicture(entry_->pic, workingCfg_->picWidth, workingCfg_->picHeight);
  preview_->setPixmap(previewImage_.isNull() ? QPixmap() : QPixmap::fromImage(previewImage_));
  RefreshStyle(preview_, "empty", previewImage_.isNull());
}

void CEditEffect::accept() {
  if (LoadPending()) return;  // what is used is not known yet
  const std::string name = name_->text().toStdString();
  if (IsEffectNameTaken(*workingCfg_, name, nameAtOpen_)) {
    VcxMessageBox(OwnerHandle(), mb::kIconWarning, TableText(kNameExistsId).c_str(), name.c_str());
    return;
  }
  entry_->name = name;
  for (int kind = 0; kind < kKinds; ++kind) {
    VstSlotInfo& slot = *entry_->Slot(kind);
    const std::string vst = KindEnabled(kind) ? InUseName(kind) : std::string();
    std::vector<VstParam> values;
    if (!vst.empty()) {
      // The values the user set in the plug-in's editor; the stored ones when the server
      // cannot tell (it has gone).
      if (vst == slot.vst) values = slot.params;
      server_.TestVeGetParams(kind, values);
    }
    slot.vst = vst;
    slot.params = std::move(values);
  }
  QDialog::accept();
}

void CEditEffect::done(int result) {
  StopLiveTest();
  QDialog::done(result);
}

void CEditEffect::StopLiveTest() {
  if (stopped_) return;
  stopped_ = true;
  loads_.clear();
  if (!server_.HasTestObject()) return;
  if (loadRunning_) {
    // The server takes these once the load it holds has returned; the dialog does not wait.
    server_.TestStopAndUnLoadAllNoWait();
    return;
  }
  server_.TestStop();
  server_.TestVeUnLoadAll();
}

void CEditEffect::ArrangeEditors() {
  // The server answers nothing else while it holds a load open.
  if (!isVisible() || loadRunning_) return;
  std::vector<WindowHandle> editors;
  for (int kind = 0; kind < kKinds; ++kind) editors.push_back(server_.TestVeCfgHWND(kind));
  if (std::all_of(editors.begin(), editors.end(), [](WindowHandle w) { return w == 0; })) return;
  StackWindowsBeside(frameGeometry(), OwnerHandle(), editors);
}

void CEditEffect::ScheduleArrange() {
  if (started_) arrangeTimer_->start();
}

void CEditEffect::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  ScheduleArrange();
}

void CEditEffect::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) ScheduleArrange();
}

bool CEditEffect::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sheetWindow_ && event->type() == QEvent::Move) ScheduleArrange();
  return QDialog::eventFilter(watched, event);
}

void CEditEffect::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    HelpShow(OwnerHandle(), kDialogId);
    return;
  }
  QDialog::keyPressEvent(event);
}

void CEditEffect::OnTestServerGone() {
  if (stopped_ || askingRestart_ || !server_.HasTestObject()) return;
  // Only our own server's end matters: another program's server may come and go.
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  if (bus != nullptr && bus->isServiceRegistered(server_.TestObjectName()).value()) return;
  LogPoint("CEditEffect::OnTestServerGone", "the effect test server has ended");
  // A plug-in fault leaves its record: show what failed and clear it, so nobody reports it again.
  std::string text = Text(kTestServerGoneText).toStdString();
  const CrashRecord crash = ReadCrashRecord();
  if (crash.crashed) {
    ClearCrashRecord();
    if (!crash.text.empty()) text += "\n\n" + crash.text;
  }
  text += "\n\n" + Text(kRestartQuestion).toStdString();
  askingRestart_ = true;
  const int answer = VcxMessageBox(OwnerHandle(), mb::kYesNo | mb::kIconWarning, "%s", text.c_str());
  askingRestart_ = false;
  if (answer == mb::kIdYes) {
    RestartLiveTest();
  } else {
    server_.TestCloseObject();
  }
}

void CEditEffect::RestartLiveTest() {
  LogEnter("CEditEffect::RestartLiveTest");
  if (!server_.TestReloadObject(OwnerHandle())) return;
  for (int kind = 0; kind < kKinds; ++kind) {
    const std::string label = InUseName(kind);
    if (!KindEnabled(kind) || label.empty()) continue;
    const VstSlotInfo& slot = *entry_->Slot(kind);
    // The values changed in the lost editors are gone with the server; the entry's stay.
    ConfigEffect(kind, label, label == slot.vst ? &slot.params : nullptr);
  }
  // A load on its way has started the stream already.
  if (!loadRunning_) server_.TestStart();
}

}  // namespace vocilex

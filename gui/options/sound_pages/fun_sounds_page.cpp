/*
 * Shows the sound folder as a tree beside the list of sounds in use and turns the user's commands
 * into changes to files, records and the running service. OnInitDialog fills both widgets; from
 * then on the used rows are the source from which SaveUsedList rebuilds the working record, so row
 * numbers and record indexes must stay in step. Edits to the used list wait for Apply, while file
 * deletions, replacements and the preview level are stored at once. Tree items hide the extension
 * and keep a type in its place, from which the file name is rebuilt whenever a path is needed.
 */
#include "gui/options/sound_pages/fun_sounds_page.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/base/text_format.h"
#include "gui/common/gui_seam.h"
#include "gui/common/list_files.h"
#include "gui/common/message_boxes.h"
#include "gui/options/data_files/data_files.h"
#include "gui/options/data_files/dialog_texts.h"
#include "gui/options/data_files/file_error_boxes.h"
#include "gui/options/data_files/unplayable_fun_sounds.h"
#include "gui/options/sheet/options_sheet.h"
#include "gui/options/sound_pages/file_filter.h"
#include "gui/options/sound_pages/listable_name.h"
#include "gui/options/sound_pages/same_file.h"
#include "gui/shell/vocilex_server_client.h"

namespace vocilex {

namespace {

constexpr unsigned kTestId = 110;
constexpr unsigned kAskDeleteId = 209;       // "Do you really want to delete \"%s\"?"
constexpr unsigned kGroupNotEmptyId = 214;   // "Cannot delete group \"%s\"..."
constexpr unsigned kSlotsFullId = 215;       // "All Fun Sound Slots occupied..."
constexpr unsigned kAskDeleteGroupId = 216;  // "Do you really want to delete the group \"%s\"?"
constexpr unsigned kDescriptionId = 224;
constexpr unsigned kFileId = 225;
constexpr unsigned kLoadErrorId = 226;  // "Error loading sound: %s"
constexpr unsigned kSoundFilterId = 229;
constexpr unsigned kAskReplaceId = 231;  // "File \"%s\" in current directory exists. Delete it?"
constexpr int kDescriptionColumnWidth = 90;
constexpr int kFileColumnWidth = 140;

// Labels of the page without a control id.
constexpr unsigned kUsedLabel = 9001;
constexpr unsigned kAvailableLabel = 9002;

// Both widgets keep a sound's type under this role in column 0. The extension is not shown, so
// this value is what tells a WAV from an MP3 later.
constexpr int kTypeRole = Qt::UserRole;
// Rows with room to breathe, as in the main window's fun-sound list.
constexpr int kRowHeight = 22;
constexpr unsigned kNewFolderLabel = 9003;

int ItemType(const QTreeWidgetItem* item) { return item->data(0, kTypeRole).toInt(); }

// The item belongs to no tree yet, so the caller must add it to one. It is not editable;
// OnNewGroup adds that flag for a name not yet on disk.
QTreeWidgetItem* NewTreeItem(const std::string& text, int type) {
  auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
  item->setData(0, kTypeRole, type);
  item->setSizeHint(0, QSize(0, kRowHeight));
  item->setIcon(
      0, QApplication::style()->standardIcon(type == kFunSoundGroup ? QStyle::SP_DirIcon : QStyle::SP_MediaVolume));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

// The child of parent with this text and type, if any.
QTreeWidgetItem* FindChild(QTreeWidgetItem* parent, const QString& text, int type) {
  // Looks at direct children alone. The type takes part because a group "Horn", a "Horn.wav" and a
  // "Horn.mp3" all show the same text.
  for (int i = 0; i < parent->childCount(); ++i) {
    QTreeWidgetItem* child = parent->child(i);
    if (child->text(0) == text && ItemType(child) == type) return child;
  }
  return nullptr;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
  // read counts as none.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Builds the widgets and their connections but reads no sounds; OnInitDialog brings in the data.
CPgEmotics::CPgEmotics(COptionsSheet& sheet, int maxFunSounds)
    : COptionsPage(sheet, kDialogId, DialogText(kDialogId, 0)),
      preview_(sheet, kLoadErrorId),
      maxFunSounds_(maxFunSounds) {
  setObjectName("funSoundsPage");
  sheet.SetFunSoundLimit(maxFunSounds);

  used_ = new QTreeWidget;
  used_->setObjectName("usedSounds");
  used_->setRootIsDecorated(false);
  used_->setSelectionMode(QAbstractItemView::SingleSelection);
  used_->setSelectionBehavior(QAbstractItemView::SelectRows);
  used_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  used_->setHeaderLabels(
      {QString::fromStdString(GetResString(kDescriptionId)), QString::fromStdString(GetResString(kFileId))});
  used_->header()->setStretchLastSection(false);
  used_->setColumnWidth(0, kDescriptionColumnWidth);
  used_->setColumnWidth(1, kFileColumnWidth);
  deleteUsed_ = new QPushButton(DialogText(kDialogId, 1031));
  deleteUsed_->setObjectName("deleteUsed");
  test_ = new QPushButton(QString::fromStdString(GetResString(kTestId)));
  test_->setObjectName("test");
  preview_.SetButton(test_);

  take_ = new QPushButton(DialogText(kDialogId, 1109));
  take_->setObjectName("take");
  take_->setFixedWidth(40);
  // Nothing is selected yet; OnTreeSelChanged enables the button once a sound is.
  take_->setEnabled(false);

  available_ = new QTreeWidget;
  available_->setObjectName("availableSounds");
  available_->setHeaderHidden(true);
  available_->setSelectionMode(QAbstractItemView::SingleSelection);
  // No click or key starts an edit here. OnNewGroup opens the editor itself, for the one item that
  // has no folder yet.
  available_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Mouse presses in an item view arrive at its viewport, so a filter on the tree widget itself
  // would miss them.
  available_->viewport()->installEventFilter(this);
  auto* newGroup = new QPushButton(DialogText(kDialogId, 1111));
  newGroup->setObjectName("newGroup");
  auto* deleteAvailable = new QPushButton(DialogText(kDialogId, 1112));
  deleteAvailable->setObjectName("deleteAvailable");
  auto* import = new QPushButton(DialogText(kDialogId, 1113));
  import->setObjectName("import");

  level_ = new QSlider(Qt::Horizontal);
  level_->setObjectName("previewLevel");
  level_->setRange(0, 100);
  // Hidden, yet still connected: setting its value goes through ChangeMonitorLvl like a move by
  // the user.
  level_->hide();

  auto* usedColumn = new QVBoxLayout;
  usedColumn->addWidget(new QLabel(DialogText(kDialogId, kUsedLabel)));
  usedColumn->addWidget(used_, 1);
  auto* usedButtons = new QHBoxLayout;
  usedButtons->addWidget(deleteUsed_);
  usedButtons->addWidget(test_);
  usedButtons->addStretch(1);
  usedColumn->addLayout(usedButtons);

  auto* availableColumn = new QVBoxLayout;
  availableColumn->addWidget(new QLabel(DialogText(kDialogId, kAvailableLabel)));
  availableColumn->addWidget(available_, 1);
  auto* availableButtons = new QHBoxLayout;
  availableButtons->addWidget(newGroup);
  availableButtons->addWidget(deleteAvailable);
  availableButtons->addWidget(import);
  availableColumn->addLayout(availableButtons);

  // Installing the layout on the page makes the page the parent of the widgets above, which were
  // created without one, so they are destroyed with it.
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(usedColumn, 3);
  layout->addWidget(take_, 0, Qt::AlignVCenter);
  layout->addLayout(availableColumn, 2);
  layout->addWidget(level_);

  connect(level_, &QSlider::valueChanged, this, [this](int value) { ChangeMonitorLvl(value); });
  connect(test_, &QPushButton::clicked, this, [this] { OnTestClicked(); });
  connect(deleteUsed_, &QPushButton::clicked, this, [this] { OnDeleteUsed(); });
  connect(take_, &QPushButton::clicked, this, [this] { OnTakeSound(); });
  connect(newGroup, &QPushButton::clicked, this, [this] { OnNewGroup(); });
  connect(deleteAvailable, &QPushButton::clicked, this, [this] { OnDeleteAvailable(); });
  connect(import, &QPushButton::clicked, this, [this] { OnImport(); });
  // itemChanged fires for changes made by code too. fillingUsed_ keeps those from being taken for
  // a rename by the user, and column 0 is the one that holds the name.
  connect(used_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (!fillingUsed_ && column == 0) OnUsedLabelEdited(used_->indexOfTopLevelItem(item), item->text(0));
  });
  connect(used_, &QTreeWidget::itemSelectionChanged, this, [this] { OnUsedSelectionChanged(); });
  connect(available_, &QTreeWidget::itemSelectionChanged, this, [this] { OnTreeSelChanged(); });
  // The end of a new group's name edit: Enter keeps the text, Escape drops the group.
  connect(available_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
            // The delegate commits the text before it closes the editor, so after Enter the item
            // already has the typed name. After Escape it still has the proposed one, so an empty
            // text is passed to mean "drop". Without newGroup_ there is no edit to finish.
            QTreeWidgetItem* item = newGroup_;
            if (item == nullptr) return;
            OnGroupLabelEdited(item, hint == QAbstractItemDelegate::RevertModelCache ? QString() : item->text(0));
          });
}

// Loads the level, the tree and the used rows from the working record without marking the page
// modified.
bool CPgEmotics::OnInitDialog() {
  LogEnter("CPgEmotics::OnInitDialog");
  {
    // Without the blocker, setValue would run ChangeMonitorLvl and write the level back to the
    // configuration merely because the page opened.
    const QSignalBlocker quiet(level_);
    level_->setValue(working_->testVolEmotic);
  }
  FillGroupTree(GetEmoticSoundsFolder(), available_->invisibleRootItem());

  std::string problems;
  // Held over the whole loop so that filling the rows does not count as renaming them.
  fillingUsed_ = true;
  for (size_t i = 0; i < working_->funSounds.size(); ++i) {
    const UsedFunSound row = UsedRowFromFunSound(working_->funSounds[i]);
    // SetUsedRow works on an existing row, so an empty one is added first. Rows are added in
    // record order, which gives row i the sound at index i.
    used_->addTopLevelItem(new QTreeWidgetItem);
    SetUsedRow(static_cast<int>(i), row);
    // The row stays in the list despite its unknown type; its file is just gathered for one common
    // message, as "clip.ogg (Weird)" for example.
    if (row.type == kFunSoundUnknown)
      problems += working_->funSounds[i].file + " (" + working_->funSounds[i].name + ")\n";
  }
  fillingUsed_ = false;
  // Every sound is shown, also those past the slots (another program's additions merged with
  // the user's), so that none is lost when the list is saved from this page.
  TellUnplayableFunSounds(Owner(), working_->funSounds, maxFunSounds_);
  if (!problems.empty()) {
    VcxMessageBox(Owner(), mb::kIconError,
                  "Cannot define sound type for files (fun sounds):\n\n%s\nMay be config is not correct",
                  problems.c_str());
  }
  preview_.Stop();
  test_->setEnabled(false);
  deleteUsed_->setEnabled(false);
  LogLeave("CPgEmotics::OnInitDialog");
  return true;
}

// Calls itself for each subfolder, which becomes a group item with its own content below it. Items
// are appended, so a refill has to clear the tree first.
bool CPgEmotics::FillGroupTree(const std::string& folder, QTreeWidgetItem* parent) {
  std::vector<std::string> names;
  ListFiles(folder, "*", names, false);
  // The file system gives its own order; the tree shows groups and sounds by name.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  });
  bool found = false;
  for (const std::string& name : names) {
    // GetItemPath joins names with a backslash, so a file called "odd\name.wav" would read as a
    // sound "name" in a group "odd". Such names are left out.
    if (!IsListableName(name)) continue;
    // The slash is added just where it is lacking: a folder given as "x/" yields "x/Dog.wav", and
    // the "x/Animals" passed down by the recursion yields "x/Animals/Cat.wav".
    const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
    if (IsFolder(path)) {
      // The group is added before its content is known, so an empty folder is shown too and can be
      // deleted or receive an import.
      QTreeWidgetItem* group = NewTreeItem(name, kFunSoundGroup);
      parent->addChild(group);
      // The call has to come first: with found on the left, || would skip the call after the first
      // hit and leave later groups unfilled.
      found = FillGroupTree(path, group) || found;
    } else {
      const int type = FunSoundTypeOf(name);
      if (type == kFunSoundUnknown) continue;
      // "Dog.wav" becomes the text "Dog" with the WAV type; OnDeleteAvailable puts the two
      // together again.
      parent->addChild(NewTreeItem(StripSoundExtension(name), type));
      found = true;
    }
  }
  parent->setExpanded(true);
  return found;
}

void CPgEmotics::RefillGroupTree() {
  // clear() destroys the items, so the pointer has to be dropped before it or it would dangle.
  newGroup_ = nullptr;
  available_->clear();
  FillGroupTree(GetEmoticSoundsFolder(), available_->invisibleRootItem());
}

// Walks from the item up to the top and puts each text in front: "Dog" first, then "Animals\Dog".
// A top-level item has no parent in Qt's sense, so the invisible root adds nothing. A null item
// gives an empty path.
std::string CPgEmotics::GetItemPath(const QTreeWidgetItem* item) const {
  std::string path;
  for (; item != nullptr; item = item->parent()) {
    path = item->text(0).toStdString() + (path.empty() ? "" : "\\" + path);
  }
  return path;
}

// The row must exist already. File and type belong together, since the shown file of a known type
// lacks its extension.
void CPgEmotics::SetUsedRow(int row, const UsedFunSound& sound) {
  QTreeWidgetItem* item = used_->topLevelItem(row);
  // OnInitDialog calls this with the flag already set; restoring the old value instead of clearing
  // it keeps the rest of that loop quiet.
  const bool wasFilling = fillingUsed_;
  fillingUsed_ = true;
  item->setText(0, QString::fromStdString(sound.name));
  item->setText(1, QString::fromStdString(sound.file));
  item->setData(0, kTypeRole, sound.type);
  item->setSizeHint(0, QSize(0, kRowHeight));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
  fillingUsed_ = wasFilling;
}

// The reverse of SetUsedRow, and like it in need of a valid row: topLevelItem gives null outside
// the range.
UsedFunSound CPgEmotics::UsedRow(int row) const {
  const QTreeWidgetItem* item = used_->topLevelItem(row);
  return {item->text(0).toStdString(), item->text(1).toStdString(), ItemType(item)};
}

// Gives -1 when nothing is selected, which callers use to tell appending from inserting.
int CPgEmotics::SelectedUsedRow() const {
  const QList<QTreeWidgetItem*> selected = used_->selectedItems();
  return selected.isEmpty() ? -1 : used_->indexOfTopLevelItem(selected.first());
}

// May be a group as well as a sound, so callers check the type. Null means that nothing is
// selected, which stands for the top folder in New Group and Import.
QTreeWidgetItem* CPgEmotics::SelectedSoundItem() const {
  const QList<QTreeWidgetItem*> selected = available_->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

void CPgEmotics::SaveUsedList() {
  // The list is rebuilt whole and in row order, so afterwards row n is sound n again, which
  // OnUsedLabelEdited relies on. The conversion puts the extension back: "Animals\Dog" of type WAV
  // is stored as "Animals\Dog.wav".
  working_->funSounds.clear();
  for (int row = 0; row < used_->topLevelItemCount(); ++row)
    working_->funSounds.push_back(FunSoundFromUsedRow(UsedRow(row)));
}

// One button for both directions: a click during playback stops it, otherwise the current row is
// started.
void CPgEmotics::OnTestClicked() {
  if (preview_.IsPlaying()) {
    preview_.Stop();
  } else if (QTreeWidgetItem* focused = used_->currentItem(); focused != nullptr) {
    // UsedRowFile restores the extension that the row does not show, as the path must name the
    // real file.
    const std::string relativeFile = UsedRowFile(UsedRow(used_->indexOfTopLevelItem(focused)));
    preview_.Start(GetEmoticSoundPath(relativeFile), working_->testVolEmotic, Owner());
  }
  // The click pressed the button in: it stays so only while a sound plays.
  preview_.ShowState();
}

void CPgEmotics::OnTestStreamEnded() { preview_.OnEnded(); }

// Takes effect without Apply: the stream changes at once and the level is saved straight away. The
// slider's range of 0 to 100 fits the 16-bit field.
void CPgEmotics::ChangeMonitorLvl(int value) {
  sheet_.Stream().SetVolume(static_cast<uint16_t>(value));
  working_->testVolEmotic = static_cast<uint16_t>(value);
  working_->SaveMonitors();
  // The saved record follows, so that it does not differ from the working one by a level that is
  // already stored.
  saved_->testVolEmotic = static_cast<uint16_t>(value);
}

void CPgEmotics::OnUsedLabelEdited(int row, const QString& text) {
  // indexOfTopLevelItem gives -1 for an item that is not a top-level row.
  if (row < 0) return;
  // Just the name is changed in place; the file of the sound stays as it is. The bound guards
  // against a row that the record does not have.
  if (static_cast<size_t>(row) < working_->funSounds.size()) working_->funSounds[row].name = text.toStdString();
  SetModified(true);
}

// Stops the preview first, because the sound playing belongs to the row that was selected before.
void CPgEmotics::OnUsedSelectionChanged() {
  preview_.Stop();
  const bool selected = SelectedUsedRow() >= 0;
  test_->setEnabled(selected);
  deleteUsed_->setEnabled(selected);
}

void CPgEmotics::OnDeleteUsed() {
  const int row = SelectedUsedRow();
  // takeTopLevelItem hands the item over to the caller, so it must be deleted here. The sound file
  // itself stays on disk, and rows below move up by one.
  if (row >= 0) delete used_->takeTopLevelItem(row);
  SaveUsedList();
  SetModified(true);
}

// Puts the sound selected in the tree into the used list. With room left it goes before the
// selected row, or to the end if none is selected. With all slots taken it overwrites the selected
// row, or is refused with a message if there is none.
void CPgEmotics::OnTakeSound() {
  int row = SelectedUsedRow();
  const QTreeWidgetItem* item = SelectedSoundItem();
  if (item == nullptr || ItemType(item) == kFunSoundGroup) return;
  const UsedFunSound sound{item->text(0).toStdString(), GetItemPath(item), ItemType(item)};
  // The test is >= because the list may already hold more rows than slots: with a limit of 3, four
  // rows count as full. With -1 there is no limit. A selected row falls through to SetUsedRow,
  // which overwrites it.
  if (maxFunSounds_ != -1 && used_->topLevelItemCount() >= maxFunSounds_) {
    if (row < 0) {
      VcxMessageBox(Owner(), mb::kIconWarning, "%s", GetResString(kSlotsFullId).c_str());
      return;
    }
  } else if (row < 0) {
    row = used_->topLevelItemCount();
    used_->addTopLevelItem(new QTreeWidgetItem);
  } else {
    // The new row takes over the selected row's number and pushes that one down, so row still
    // points at the right place.
    used_->insertTopLevelItem(row, new QTreeWidgetItem);
  }
  SetUsedRow(row, sound);
  SaveUsedList();
  SetModified(true);
}

void CPgEmotics::OnTreeSelChanged() {
  const QTreeWidgetItem* item = SelectedSoundItem();
  take_->setEnabled(item != nullptr && ItemType(item) != kFunSoundGroup);
}

bool CPgEmotics::eventFilter(QObject* watched, QEvent* event) {
  // A press beside every label clears the selection, so that New Group and Import can reach
  // the top level again.
  if (watched == available_->viewport() && event->type() == QEvent::MouseButtonPress && newGroup_ == nullptr) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton && available_->itemAt(press->position().toPoint()) == nullptr) {
      available_->clearSelection();
      available_->setCurrentItem(nullptr);
    }
  }
  return COptionsPage::eventFilter(watched, event);
}

// Adds just an item and opens its editor; the folder is made by OnGroupLabelEdited when the editor
// closes. A second click during the edit does nothing.
void CPgEmotics::OnNewGroup() {
  if (newGroup_ != nullptr) return;
  QTreeWidgetItem* parent = SelectedSoundItem();
  // With a sound selected, the new group goes beside it, into the same folder. A sound at the top
  // has no parent, and the root takes over.
  if (parent != nullptr && ItemType(parent) != kFunSoundGroup) parent = parent->parent();
  if (parent == nullptr) parent = available_->invisibleRootItem();
  newGroup_ = NewTreeItem(DialogText(kDialogId, kNewFolderLabel).toStdString(), kFunSoundGroup);
  // Only a new group takes a name: the others are folders on disk.
  newGroup_->setFlags(newGroup_->flags() | Qt::ItemIsEditable);
  parent->addChild(newGroup_);
  parent->setExpanded(true);
  available_->setFocus();
  available_->setCurrentItem(newGroup_);
  // Needs the editable flag set above, but not an edit trigger. newGroup_ is set before this, so
  // the closing of the editor finds its item.
  available_->editItem(newGroup_, 0);
}

void CPgEmotics::OnGroupLabelEdited(QTreeWidgetItem* item, const QString& text) {
  // Done first because the item may be deleted below; a later closeEditor signal then finds null
  // and does nothing.
  if (item == newGroup_) newGroup_ = nullptr;
  // parent() is null for a top-level item, yet takeChild needs an owner to take it from, which is
  // the invisible root.
  QTreeWidgetItem* parent = item->parent() != nullptr ? item->parent() : available_->invisibleRootItem();
  if (text.isEmpty()) {
    delete parent->takeChild(parent->indexOfChild(item));
    return;
  }
  const std::string parentGroup = item->parent() != nullptr ? GetItemPath(item->parent()) : std::string();
  // Names that would reach into another folder are refused here with their reason.
  if (!CreateFunSoundGroup(parentGroup, text.toStdString())) {
    delete parent->takeChild(parent->indexOfChild(item));
    ShowLastFileError(Owner());
    return;
  }
  item->setText(0, text);
  // From here on the text stands for a folder on disk, and renaming the item would not rename that
  // folder.
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}

// Sounds and groups part ways here: a sound is deleted with its uses, a group just when it shows
// no content. Both ask first.
void CPgEmotics::OnDeleteAvailable() {
  QTreeWidgetItem* item = SelectedSoundItem();
  if (item == nullptr) return;
  std::string relative = GetItemPath(item);
  QTreeWidgetItem* parent = item->parent() != nullptr ? item->parent() : available_->invisibleRootItem();
  if (ItemType(item) != kFunSoundGroup) {
    // The tree holds no sounds of unknown type, so whatever is not WAV is MP3. "Animals\Dog"
    // becomes "Animals\Dog.wav" for the question and for the file.
    relative += ItemType(item) == kFunSoundWav ? ".wav" : ".mp3";
    if (VcxMessageBox(Owner(), mb::kYesNo | mb::kIconQuestion, GetResString(kAskDeleteId).c_str(), relative.c_str()) !=
        mb::kIdYes) {
      return;
    }
    // The item goes after the file is really gone; on failure DeleteSoundFile has already shown
    // the message and the item stays.
    if (DeleteSoundFile(relative)) delete parent->takeChild(parent->indexOfChild(item));
    return;
  }
  if (item->childCount() > 0) {
    VcxMessageBox(Owner(), mb::kIconWarning, GetResString(kGroupNotEmptyId).c_str(), relative.c_str());
    return;
  }
  if (VcxMessageBox(Owner(), mb::kYesNo | mb::kIconQuestion, GetResString(kAskDeleteGroupId).c_str(),
                    relative.c_str()) != mb::kIdYes) {
    return;
  }
  if (DeleteFunSoundGroup(relative)) {
    delete parent->takeChild(parent->indexOfChild(item));
    return;
  }
  ShowLastFileError(Owner());
  // A failed delete may mean that the folder on disk no longer matches the tree, so the tree is
  // read anew.
  RefillGroupTree();
}

// Takes the file out of the saved record and config.ini, the running service, the working record
// and the used rows, in that order.
void CPgEmotics::ForgetSoundFile(const std::string& relativeFile) {
  // config.ini follows the file whether or not the service runs: a service started later must
  // not find the deleted sound in its slots.
  CVocilexServer& server = GetServer();
  const bool serviceWorking = server.SrvIsWorking();
  // Works on a copy, so the saved record is replaced and written just when something in it used
  // the file.
  std::vector<FunSound> remaining = saved_->funSounds;
  const std::vector<size_t> removed = RemoveFunSoundsUsing(remaining, relativeFile);
  if (!removed.empty()) {
    // The slots fall silent at once; the reload below empties them. (Selecting an empty name
    // would put a false "format" error into the service's list.)
    if (serviceWorking) {
      for (size_t slot : removed) server.EmoticStop(static_cast<unsigned>(slot));
    }
    saved_->funSounds = std::move(remaining);
    saved_->SaveEmotics();
    // Comes after SaveEmotics, because the service reloads the configuration that was just
    // written.
    if (serviceWorking) server.SrvUpdate();
  }
  // The working record may hold edits not yet applied, so the sound is removed from it separately
  // instead of copying the saved list over it.
  RemoveFunSoundsUsing(working_->funSounds, relativeFile);
  // Runs from the bottom up, so that removing a row does not shift those still to be checked.
  for (int row = used_->topLevelItemCount() - 1; row >= 0; --row) {
    if (Utf8EqualsIgnoringCase(UsedRowFile(UsedRow(row)), relativeFile)) delete used_->takeTopLevelItem(row);
  }
}

bool CPgEmotics::DeleteSoundFile(const std::string& relativeFile) {
  LogEnter("CPgEmotics::DeleteSoundFile", "%s", relativeFile.c_str());
  // The file goes first: if it cannot be deleted, each use of it stays as it was.
  if (!DeleteFunSoundFile(relativeFile)) {
    ShowLastFileError(Owner());
    LogLeaveBool("CPgEmotics::DeleteSoundFile", false);
    return false;
  }
  ForgetSoundFile(relativeFile);
  LogLeaveBool("CPgEmotics::DeleteSoundFile", true);
  return true;
}

void CPgEmotics::OnImport() {
  QTreeWidgetItem* parent = SelectedSoundItem();
  // With a sound selected the import goes into that sound's group; with nothing selected it goes
  // into the top folder.
  if (parent != nullptr && ItemType(parent) != kFunSoundGroup) parent = parent->parent();
  const std::string group = parent != nullptr ? GetItemPath(parent) : std::string();
  if (parent == nullptr) parent = available_->invisibleRootItem();
  const std::string path =
      CurrentGuiSeam().GetOpenFileName(Owner(), DialogText(kDialogId, 1113).remove('.').toStdString(), "",
                                       DesktopFileFilter(GetResString(kSoundFilterId)));
  // No path means there is nothing to import, so nothing changes and no message appears.
  if (path.empty()) return;
  const std::string fileName = FileNameOf(path);
  if (!ImportFunSound(path, group, fileName)) return;
  const int type = FunSoundTypeOf(fileName) == kFunSoundWav ? kFunSoundWav : kFunSoundMp3;
  const QString name = QString::fromStdString(StripSoundExtension(fileName));
  // A replaced sound keeps its item.
  if (FindChild(parent, name, type) == nullptr) parent->addChild(NewTreeItem(name.toStdString(), type));
}

bool CPgEmotics::ImportFunSound(const std::string& source, const std::string& group, const std::string& fileName) {
  LogEnter("CPgEmotics::ImportFunSound", "%s", source.c_str());
  // The lambda lets each early return pass through the one LogLeaveBool below, with its result.
  const bool result = [&] {
    const std::string relative = group + (group.empty() ? "" : "\\") + fileName;
    const std::string destination = GetEmoticSoundPath(relative);
    // Importing the folder's own file onto itself would only lose it.
    if (destination.empty() || IsSameFile(source, destination)) return false;
    if (EmoticSoundExists(relative)) {
      if (VcxMessageBox(Owner(), mb::kYesNo | mb::kIconWarning, GetResString(kAskReplaceId).c_str(),
                        fileName.c_str()) != mb::kIdYes) {
        return false;
      }
      // The old sound goes only once the new one is completely in its place.
      if (!ImportSoundFile(source, group, ExistingFile::kReplace)) {
        ShowLastFileError(Owner());
        return false;
      }
      // A replacement counts as a deletion of the old sound: its uses vanish from the
      // configuration and the rows, although a file of that name exists again.
      ForgetSoundFile(relative);
      return true;
    }
    if (!ImportSoundFile(source, group)) {
      ShowLastFileError(Owner());
      return false;
    }
    return true;
  }();
  LogLeaveBool("CPgEmotics::ImportFunSound", result);
  return result;
}

}  // namespace vocilex

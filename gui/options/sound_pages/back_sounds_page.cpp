/*
 * Lets the user fill the background-sound slots and manage the sound files they draw on. Taking a
 * sound or editing a description changes the working record and marks the page modified, nothing
 * more. Deleting or replacing a file goes further: ClearSlotsUsing empties the slots that held it
 * in both records, the configuration and a running service, and the list is then read again from
 * the folder. The constructor creates the controls without content, so OnInitDialog has to run
 * before the page shows anything. Take, delete and preview all act on the file that SelectedFile
 * rebuilds from the list.
 */
#include "gui/options/sound_pages/back_sounds_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/codec/media_format.h"
#include "gui/common/gui_seam.h"
#include "gui/common/message_boxes.h"
#include "gui/options/data_files/data_files.h"
#include "gui/options/data_files/dialog_texts.h"
#include "gui/options/data_files/file_error_boxes.h"
#include "gui/options/sheet/options_sheet.h"
#include "gui/options/sound_pages/file_filter.h"
#include "gui/options/sound_pages/listable_name.h"
#include "gui/options/sound_pages/same_file.h"
#include "gui/shell/vocilex_server_client.h"

namespace vocilex {

namespace {

constexpr unsigned kTestId = 110;
constexpr unsigned kAskDeleteId = 209;    // "Do you really want to delete \"%s\"?"
constexpr unsigned kAskReplaceId = 210;   // "Do you want to replace %s?"
constexpr unsigned kLoadErrorId = 211;    // "Error loading WAV file: %s"
constexpr unsigned kSoundFilterId = 229;  // the WAV and MP3 filter of the import dialog

// Controls of the page: the slot captions and "<<" buttons, and the labels without an id.
constexpr unsigned kSlotCaptions[] = {1133, 1137, 1139};
constexpr unsigned kTakeButtons[] = {1025, 1034, 1037};
constexpr unsigned kUsedLabel = 9001;
constexpr unsigned kAvailableLabel = 9002;

// The list shows names without extensions, so the format tag kept under this role is what tells
// rain.wav from rain.mp3.
constexpr int kFormatTagRole = Qt::UserRole;
constexpr int kRowHeight = 22;

// Cuts at the last dot: "a.b.mp3" gives "a.b". A name without a dot, or with its only dot in front
// such as ".wav", stays whole, so the result is not empty for a file that has a name.
std::string NameWithoutExtension(const std::string& file) {
  const std::string name = FileNameOf(file);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

CPgBackSounds::CPgBackSounds(COptionsSheet& sheet)
    : COptionsPage(sheet, kDialogId, DialogText(kDialogId, 0)), preview_(sheet, kLoadErrorId) {
  setObjectName("backSoundsPage");

  auto* slotGrid = new QGridLayout;
  slotGrid->setColumnStretch(2, 1);
  slotGrid->setHorizontalSpacing(8);
  slotGrid->setVerticalSpacing(10);
  slotGrid->addWidget(new QLabel(DialogText(kDialogId, kUsedLabel)), 0, 0, 1, 4);
  for (int slot = 0; slot < kBackSoundSlots; ++slot) {
    // Each slot takes two grid rows below the heading in row 0: slot 0 has rows 1 and 2, slot 2
    // has rows 5 and 6. Row 7 then takes up the spare height.
    const int row = 1 + 2 * slot;
    auto* caption = new QLabel(DialogText(kDialogId, kSlotCaptions[slot]));
    caption->setObjectName("slotCaption");
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    slotFiles_[slot] = new QLabel;
    slotFiles_[slot]->setObjectName(QString("slotFile%1").arg(slot + 1));
    // Shows a file name literally; by default a QLabel would render a name that looks like markup
    // as rich text.
    slotFiles_[slot]->setTextFormat(Qt::PlainText);
    slotFiles_[slot]->setForegroundRole(QPalette::PlaceholderText);
    descriptions_[slot] = new QLineEdit;
    descriptions_[slot]->setObjectName(QString("slotDescription%1").arg(slot + 1));
    auto* take = new QPushButton(DialogText(kDialogId, kTakeButtons[slot]));
    take->setObjectName(QString("take%1").arg(slot + 1));
    take->setFixedWidth(40);
    slotGrid->addWidget(caption, row, 0);
    slotGrid->addWidget(slotFiles_[slot], row, 1, 1, 2);
    slotGrid->addWidget(descriptions_[slot], row + 1, 0, 1, 3);
    slotGrid->addWidget(take, row + 1, 3);
    connect(take, &QPushButton::clicked, this, [this, slot] { OnTake(slot); });
    // textEdited is emitted for typing but not for setText, so filling the fields in OnInitDialog
    // or OnTake does not come back here and mark the page modified.
    connect(descriptions_[slot], &QLineEdit::textEdited, this,
            [this, slot](const QString& text) { OnDescriptionEdited(slot, text); });
  }
  slotGrid->setRowStretch(1 + 2 * kBackSoundSlots, 1);

  auto* available = new QVBoxLayout;
  available->addWidget(new QLabel(DialogText(kDialogId, kAvailableLabel)));
  list_ = new QListWidget;
  list_->setObjectName("availableSounds");
  // With sorting on, an added item is placed by its text, so the order in which the folder is read
  // does not matter.
  list_->setSortingEnabled(true);
  available->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  auto* import = new QPushButton(DialogText(kDialogId, 1029));
  import->setObjectName("import");
  auto* remove = new QPushButton(DialogText(kDialogId, 1031));
  remove->setObjectName("delete");
  test_ = new QPushButton(QString::fromStdString(GetResString(kTestId)));
  test_->setObjectName("test");
  preview_.SetButton(test_);
  buttons->addWidget(import);
  buttons->addWidget(remove);
  buttons->addWidget(test_);
  available->addLayout(buttons);
  connect(import, &QPushButton::clicked, this, [this] { OnBnClickedImport(); });
  connect(remove, &QPushButton::clicked, this, [this] { OnBnClickedDelete(); });
  connect(test_, &QPushButton::clicked, this, [this] { OnTestClicked(); });

  // The preview level has no place on the page; the slider stays hidden, as its key is set in
  // config.ini.
  level_ = new QSlider(Qt::Horizontal);
  level_->setObjectName("previewLevel");
  // Keeps the level a percentage, and within what the casts to uint16_t in ChangeMonitorLvl can
  // hold.
  level_->setRange(0, 100);
  level_->hide();
  connect(level_, &QSlider::valueChanged, this, [this](int level) { ChangeMonitorLvl(level); });

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(slotGrid, 3);
  layout->addSpacing(12);
  layout->addLayout(available, 2);
  // The layout makes the page the slider's parent, so the hidden slider is deleted with the page.
  layout->addWidget(level_);
}

bool CPgBackSounds::OnInitDialog() {
  LogEnter("CPgBackSounds::OnInitDialog");
  GuiUpdateSoundList();
  for (int slot = 0; slot < kBackSoundSlots; ++slot) {
    const BackSound& sound = working_->backSounds[slot];
    slotFiles_[slot]->setText(QString::fromStdString(NameWithoutExtension(sound.file)));
    descriptions_[slot]->setText(QString::fromStdString(sound.descr));
  }
  // Without the blocker, setting the stored level would run ChangeMonitorLvl and write the
  // configuration just because the page was opened.
  const QSignalBlocker quiet(level_);
  level_->setValue(working_->testVolBack);
  LogLeave("CPgBackSounds::OnInitDialog");
  return true;
}

// Rebuilds the list from the folder. The previous selection is lost and the first row is selected
// instead, so the buttons have a sound to act on unless the list is empty.
void CPgBackSounds::GuiUpdateSoundList() {
  list_->clear();
  std::vector<std::string> files;
  ListBackSoundFiles(files);
  for (const std::string& file : files) {
    // Skips names that config.ini could not hold or give back, since a taken sound is stored there
    // by its file name.
    if (!IsListableName(file)) continue;
    auto* item = new QListWidgetItem(QString::fromStdString(NameWithoutExtension(file)));
    item->setData(kFormatTagRole, GetMediaFormatFromPath(file));
    item->setSizeHint(QSize(0, kRowHeight));
    list_->addItem(item);
  }
  if (list_->count() > 0) list_->setCurrentRow(0);
}

std::string CPgBackSounds::SelectedFile() const {
  const QListWidgetItem* item = list_->currentItem();
  // A list can have a current item that is not selected, for example after the user deselects it,
  // so both are checked.
  if (item == nullptr || !item->isSelected()) return {};
  // The item's text and its tag together give the file name back: "rain" with the tag of a WAV
  // file becomes "rain.wav".
  return item->text().toStdString() + GetMediaExtension(static_cast<uint16_t>(item->data(kFormatTagRole).toUInt()));
}

void CPgBackSounds::OnTake(int slot) {
  const std::string file = SelectedFile();
  if (file.empty()) return;
  const QString name = list_->currentItem()->text();
  SetModified(true);
  OnUnTake(slot);
  slotFiles_[slot]->setText(name);
  descriptions_[slot]->setText(name);
  // A newly taken sound starts at volume 100, whatever the slot had before. Taking wind.wav stores
  // the file "wind.wav" with the description "wind".
  working_->backSounds[slot] = BackSound{file, name.toStdString(), 100};
}

// Resets the whole slot, its volume included, in the controls and the working record. It does not
// mark the page modified: OnTake does that itself, and ClearSlotsUsing has already saved its
// change.
void CPgBackSounds::OnUnTake(int slot) {
  slotFiles_[slot]->clear();
  descriptions_[slot]->clear();
  working_->backSounds[slot] = BackSound{};
}

void CPgBackSounds::OnDescriptionEdited(int slot, const QString& text) {
  SetModified(true);
  working_->backSounds[slot].descr = text.toStdString();
}

void CPgBackSounds::OnTestClicked() {
  if (preview_.IsPlaying()) {
    preview_.Stop();
  } else if (const std::string file = SelectedFile(); !file.empty()) {
    preview_.Start(GetBackSoundPath(file), working_->testVolBack, Owner());
  }
  // The click pressed the button in: it stays so only while a sound plays.
  preview_.ShowState();
}

void CPgBackSounds::OnTestStreamEnded() { preview_.OnEnded(); }

void CPgBackSounds::ChangeMonitorLvl(int level) {
  LogPoint("CPgBackSounds::ChangeMonitorLvl", "(%d)", level);
  sheet_.Stream().SetVolume(static_cast<uint16_t>(level));
  working_->testVolBack = static_cast<uint16_t>(level);
  working_->SaveMonitors();
  // This change does not wait for Apply, so the saved record has to follow what was just written.
  saved_->testVolBack = static_cast<uint16_t>(level);
}

void CPgBackSounds::OnBnClickedDelete() {
  const std::string file = SelectedFile();
  if (file.empty()) return;
  const std::string name = list_->currentItem()->text().toStdString();
  if (VcxMessageBox(Owner(), mb::kYesNo | mb::kIconQuestion, GetResString(kAskDeleteId).c_str(), name.c_str()) ==
      mb::kIdNo) {
    return;
  }
  DeleteBackSound(file);
}

// Expects a name that is not empty, as an empty one would match the slots that hold no sound.
void CPgBackSounds::ClearSlotsUsing(const std::string& file) {
  CVocilexServer& server = GetServer();
  if (server.SrvIsWorking()) {
    for (int slot = 0; slot < kBackSoundSlots; ++slot) {
      // The service is matched against the saved record, because slot changes in the working
      // record have not been applied yet. This has to happen before the loop below empties the
      // saved slots.
      if (saved_->backSounds[slot].file == file) server.BackSelect(static_cast<unsigned>(slot), "");
    }
  }
  for (int slot = 0; slot < kBackSoundSlots; ++slot) {
    if (working_->backSounds[slot].file == file) {
      working_->backSounds[slot].file.clear();
      working_->backSounds[slot].descr.clear();
      // Saved before OnUnTake resets the slot: here just the file and description are empty, and
      // the volume still has its old value, which the saved record takes over as well.
      working_->SaveBackSound(static_cast<unsigned>(slot));
      saved_->backSounds[slot] = working_->backSounds[slot];
      OnUnTake(slot);
    }
    // Reached with a match when the user has put another sound into the slot without applying it.
    // If slot 2 is saved with rain.wav and now shows wind.wav, deleting rain.wav empties the saved
    // slot and leaves wind.wav waiting for Apply. After the branch above, the saved file is
    // already empty and this one does nothing.
    if (saved_->backSounds[slot].file == file) {
      saved_->backSounds[slot].file.clear();
      saved_->backSounds[slot].descr.clear();
      saved_->SaveBackSound(static_cast<unsigned>(slot));
    }
  }
}

bool CPgBackSounds::DeleteBackSound(const std::string& file) {
  LogEnter("CPgBackSounds::DeleteBackSound", "%s", file.c_str());
  // The file goes first: if it cannot be deleted, the slots, the configuration and the service
  // keep their state.
  if (!DeleteBackSoundFile(file)) {
    ShowLastFileError(Owner());
    LogLeaveBool("CPgBackSounds::DeleteBackSound", false);
    return false;
  }
  ClearSlotsUsing(file);
  GuiUpdateSoundList();
  LogLeaveBool("CPgBackSounds::DeleteBackSound", true);
  return true;
}

void CPgBackSounds::OnBnClickedImport() {
  // The dialog's title is the import button's caption without its dots. An empty path means that
  // no file was chosen, and nothing happens.
  const std::string path =
      CurrentGuiSeam().GetOpenFileName(Owner(), DialogText(kDialogId, 1029).remove('.').toStdString(), "",
                                       DesktopFileFilter(GetResString(kSoundFilterId)));
  if (!path.empty()) ImportSound(path);
}

bool CPgBackSounds::ImportSound(const std::string& path) {
  LogEnter("CPgBackSounds::ImportSound", "%s", path.c_str());
  // The lambda gathers the early returns, so that whichever one is taken its result is logged
  // below.
  const bool result = [&] {
    const std::string fileName = FileNameOf(path);
    const std::string destination = GetBackSoundPath(fileName);
    // Importing the folder's own file onto itself would only lose it.
    if (destination.empty() || IsSameFile(path, destination)) return false;
    if (BackSoundExists(fileName)) {
      if (VcxMessageBox(Owner(), mb::kYesNo | mb::kIconWarning, GetResString(kAskReplaceId).c_str(),
                        fileName.c_str()) != mb::kIdYes) {
        // Answering no is not a fault, so this counts as success although nothing was copied.
        return true;
      }
      // The old sound goes only once the new one is completely in its place.
      if (!ImportBackSound(path, ExistingFile::kReplace)) {
        ShowLastFileError(Owner());
        return false;
      }
      // The name now stands for a different sound, so slots that held the old one are emptied
      // instead of quietly changing what they play.
      ClearSlotsUsing(fileName);
    } else if (!ImportBackSound(path)) {
      ShowLastFileError(Owner());
      return false;
    }
    GuiUpdateSoundList();
    return true;
  }();
  LogLeaveBool("CPgBackSounds::ImportSound", result);
  return result;
}

}  // namespace vocilex

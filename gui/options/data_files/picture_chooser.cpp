/*
 * Shows the picture files as a list of thumbnails and hands the chosen name back through
 * selectedName. The constructor builds the widgets, connects them and then fills the list. Import
 * and delete work on the files and then rebuild the whole list from the folder, so the list
 * follows the disk and not the outcome of a single call. Each item's text is the picture's name,
 * which the thumbnail loading, the deletion and the result all rely on.
 */
#include "gui/options/data_files/picture_chooser.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/config/ini_config.h"
#include "gui/common/dialog_look.h"
#include "gui/common/gui_seam.h"
#include "gui/common/message_boxes.h"
#include "gui/options/data_files/data_files.h"
#include "gui/options/data_files/dialog_texts.h"
#include "gui/options/data_files/effect_picture.h"
#include "gui/options/data_files/file_error_boxes.h"

namespace vocilex {
namespace {

constexpr unsigned kListId = 1156;
constexpr unsigned kImportId = 1029;
constexpr unsigned kDeleteId = 1031;
constexpr unsigned kOkId = 1;
constexpr unsigned kCancelId = 2;
constexpr unsigned kFilterText = 9001;
constexpr unsigned kStrDeleteQuestion = 209;

// Without a configuration a thumbnail is 48 x 48. The clamp is the one LoadEffectPicture applies,
// so the icon size and the loaded image agree: a configured 0 x 600 gives 1 x 512 in both.
QSize ThumbnailSize(const IniConfig* config) {
  const uint32_t width = config != nullptr ? config->picWidth : 48;
  const uint32_t height = config != nullptr ? config->picHeight : 48;
  return {static_cast<int>(std::clamp<uint32_t>(width, 1, 512)),
          static_cast<int>(std::clamp<uint32_t>(height, 1, 512))};
}

}  // namespace

COpenPicDialog::COpenPicDialog(QWidget* parent, const IniConfig* config) : QDialog(parent), config_(config) {
  setWindowTitle(DialogText(kDialogId, 0));
  ApplyDialogLook(*this);

  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(kListId));
  list_->setViewMode(QListView::IconMode);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setMovement(QListView::Static);
  list_->setResizeMode(QListView::Adjust);
  list_->setFlow(QListView::LeftToRight);
  list_->setWrapping(true);
  const QSize thumb = ThumbnailSize(config_);
  list_->setIconSize(thumb);
  // A cell leaves room for the name under the thumbnail and is at least 96 wide: a 32 x 24
  // thumbnail gets 96 x 64, a 100 x 100 one gets 136 x 140.
  list_->setGridSize(QSize(std::max(thumb.width() + 36, 96), thumb.height() + 40));
  list_->setSpacing(4);
  list_->setMinimumSize(440, 300);

  auto* ok = new QPushButton(DialogText(kDialogId, kOkId), this);
  auto* cancel = new QPushButton(DialogText(kDialogId, kCancelId), this);
  auto* import = new QPushButton(DialogText(kDialogId, kImportId), this);
  delete_ = new QPushButton(DialogText(kDialogId, kDeleteId), this);
  ok->setDefault(true);
  // Nothing is selected at first; OnItemChanged turns the button on later.
  delete_->setEnabled(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(import);
  buttons->addWidget(delete_);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(12);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(import, &QPushButton::clicked, this, [this] { OnBnClickedImport(); });
  connect(delete_, &QPushButton::clicked, this, [this] { OnBnClickedDelete(); });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnItemChanged(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
    LogPoint("COpenPicDialog::OnNMDblclkListimg");
    if (list_->currentItem() != nullptr) OnOK();
  });
  // This comes last because filling the list uses list_ and ends by setting the state of delete_.
  OnInitDialog();
}

void COpenPicDialog::OnInitDialog() {
  LogPoint("COpenPicDialog::OnInitDialog");
  FillPictureList();
}

void COpenPicDialog::FillPictureList() {
  // Clearing deletes the items, so an item pointer taken before this call must not be used after
  // it.
  list_->clear();
  std::vector<std::string> names;
  ListPictures(names);
  const QSize thumb = ThumbnailSize(config_);
  for (const std::string& name : names) {
    // Passing list_ to the constructor appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(QString::fromStdString(name), list_);
    item->setToolTip(item->text());
    // An unreadable file keeps its place in the list without a thumbnail of its own.
    const QImage picture =
        LoadEffectPicture(name, static_cast<uint32_t>(thumb.width()), static_cast<uint32_t>(thumb.height()), true);
    if (!picture.isNull()) item->setIcon(QIcon(QPixmap::fromImage(picture)));
  }
  // After the refill nothing is selected. The button is set here directly, so that it does not
  // depend on the clearing being signalled as a selection change.
  OnItemChanged();
}

void COpenPicDialog::OnItemChanged() { delete_->setEnabled(!list_->selectedItems().isEmpty()); }

void COpenPicDialog::OnOK() {
  const QListWidgetItem* item = list_->currentItem();
  // The name is copied before the dialog closes. With no current item OK still accepts, and the
  // caller sees an empty name.
  selectedName = item != nullptr ? item->text().toStdString() : std::string();
  accept();
}

void COpenPicDialog::OnBnClickedImport() {
  const std::string path =
      CurrentGuiSeam().GetOpenFileName(WindowHandle(winId()), DialogText(kDialogId, kImportId).toStdString(),
                                       std::string(), DialogText(kDialogId, kFilterText).toStdString());
  // An empty path means that no file was picked, so the list and its selection stay as they are.
  if (path.empty()) return;
  // A picture of the same name is replaced without a question, once the new file is complete.
  if (!ImportPicture(path, ExistingFile::kReplace)) ShowLastFileError(WindowHandle(winId()));
  // The refill also follows a failed import; it shows what is in the folder now, and the selection
  // is lost either way.
  FillPictureList();
}

void COpenPicDialog::OnBnClickedDelete() {
  const QListWidgetItem* item = list_->currentItem();
  if (item != nullptr) {
    // The name is copied because the question and the deletion need it as a string, and the item
    // itself goes with the refill below.
    const std::string name = item->text().toStdString();
    const std::string question = FillResString(kStrDeleteQuestion, {name});
    // The order of the two conditions matters: the file is deleted only after Yes, and the error
    // box appears only when that deletion fails.
    if (VcxMessageBox(WindowHandle(winId()), mb::kYesNo | mb::kIconQuestion, "%s", question.c_str()) == mb::kIdYes &&
        !DeletePictureFile(name)) {
      ShowLastFileError(WindowHandle(winId()));
    }
  }
  // This runs after No as well, so the selection is gone afterwards and Delete is disabled until a
  // picture is selected again.
  FillPictureList();
}

}  // namespace vocilex

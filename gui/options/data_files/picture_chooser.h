#pragma once
// "Open picture": chooses a voice effect's picture from pictures/, shown as thumbnails of the
// configured picture size, and imports or deletes picture files there. Run modally; after OK,
// selectedName holds the chosen picture's name (empty when none was chosen).

#include <QDialog>
#include <string>

class QListWidget;
class QPushButton;

namespace vocilex {

class IniConfig;

class COpenPicDialog : public QDialog {
 public:
  static constexpr unsigned kDialogId = 142;

  // config gives the thumbnail size; it is not owned and must outlive the dialog.
  COpenPicDialog(QWidget* parent, const IniConfig* config);

  std::string selectedName;

  // For tests and the screenshot: the list, the buttons and the handlers they trigger.
  QListWidget* List() const { return list_; }
  QPushButton* DeleteButton() const { return delete_; }
  void OnBnClickedImport();
  void OnBnClickedDelete();

 private:
  void OnInitDialog();
  void FillPictureList();
  void OnItemChanged();
  void OnOK();

  const IniConfig* config_;
  QListWidget* list_ = nullptr;
  QPushButton* delete_ = nullptr;
};

}  // namespace vocilex

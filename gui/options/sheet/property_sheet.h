#pragma once
// A tabbed dialog of pages with OK, Cancel, Apply and Help, and pages that route help to
// their own topics. The options sheet and the first-start wizard build on these.
//
// A page is initialised (OnInitDialog) the first time it is shown; only initialised pages take
// part in Apply and Cancel. F1 anywhere in the sheet and the Help button open the help of the
// active page. GUI thread only.

#include <QDialog>
#include <vector>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

namespace vocilex {

class CMyPropertySheet;

class CMyPropertyPage : public QWidget {
  Q_OBJECT
 public:
  // dialogId names the page's help topic.
  CMyPropertyPage(int dialogId, const QString& title);

  int DialogId() const { return dialogId_; }
  QString Title() const { return title_; }
  CMyPropertySheet* Sheet() const { return sheet_; }
  bool IsInitialised() const { return initialised_; }

  // Once, before the page is first shown.
  virtual bool OnInitDialog() { return true; }
  // The page becomes / stops being the visible one.
  virtual bool OnSetActive() { return true; }
  virtual bool OnKillActive() { return true; }
  // OK or Apply: true when the page's changes were taken over.
  virtual bool OnApply() { return true; }
  // Cancel or the close box.
  virtual void OnCancel() {}
  // Opens the page's help topic; nothing here.
  virtual void ShowHelp() {}

  // Enables (or disables) the sheet's Apply button.
  void SetModified(bool modified);

 private:
  friend class CMyPropertySheet;
  int dialogId_;
  QString title_;
  CMyPropertySheet* sheet_ = nullptr;
  bool initialised_ = false;
};

class CMyPropertySheet : public QDialog {
  Q_OBJECT
 public:
  CMyPropertySheet(const QString& caption, QWidget* parent, int selectedPage);
  ~CMyPropertySheet() override;

  // The sheet does not own the pages' objects' lifetime beyond Qt's parenting: a page added
  // here becomes a child of the sheet.
  void AddPage(CMyPropertyPage* page);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  CMyPropertyPage* Page(int index) const { return pages_.at(static_cast<size_t>(index)); }
  CMyPropertyPage* ActivePage() const;
  int ActiveIndex() const;
  void SetActivePage(int index);

  // Runs the sheet modally; QDialog::Accepted after OK.
  int DoModal();

  // The buttons, for pages and tests.
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;
  QPushButton* ApplyButton() const;
  QPushButton* HelpButton() const;

  void SetApplyEnabled(bool enabled);

  // Apply on every initialised page (the Apply button); false when a page refused.
  bool ApplyPages();

 protected:
  // The sheet's commands; OK applies and closes, Cancel (and the close box, Escape) discards.
  virtual void OnOk();
  virtual void OnCancelSheet();
  // After the sheet moved or changed size.
  virtual void OnSheetMoved() {}
  // Deletes every page now (a sheet whose pages use its members calls it in its destructor).
  void DeletePages();
  // Escape and the close box end here: the Cancel command.
  void reject() override;
  // Closes the sheet without the Cancel command (after OK, or from OnCancelSheet).
  void EndSheet(int result);

  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnTabChanged(int index);
  void ActivateCurrent();

  QTabWidget* tabs_;
  QDialogButtonBox* buttons_;
  std::vector<CMyPropertyPage*> pages_;
  int selectedPage_;
  int activeIndex_ = -1;
};

}  // namespace vocilex

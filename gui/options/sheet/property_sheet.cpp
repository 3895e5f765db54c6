/*
 * Runs the sheet around activeIndex_, which is -1 while no page is active. Showing the sheet or
 * changing the tab leads to OnTabChanged, which lets the old page go, then initialises the new one
 * if needed and activates it. OK applies the pages and Cancel tells them to drop their changes;
 * both finish in EndSheet, which deactivates the current page before closing. Pages have to be
 * added before the sheet is shown for that first activation to find one.
 */
#include "gui/options/sheet/property_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/common/dialog_look.h"

namespace vocilex {

CMyPropertyPage::CMyPropertyPage(int dialogId, const QString& title) : dialogId_(dialogId), title_(title) {}

void CMyPropertyPage::SetModified(bool modified) {
  if (sheet_ != nullptr && modified) sheet_->SetApplyEnabled(true);
}

CMyPropertySheet::CMyPropertySheet(const QString& caption, QWidget* parent, int selectedPage)
    : QDialog(parent), tabs_(new QTabWidget(this)), buttons_(new QDialogButtonBox(this)), selectedPage_(selectedPage) {
  setWindowTitle(caption);
  setModal(true);
  setPalette(DialogPalette());
  setMinimumSize(540, 480);
  buttons_->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply |
                               QDialogButtonBox::Help);
  ApplyButton()->setEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addWidget(buttons_);
  connect(OkButton(), &QPushButton::clicked, this, [this] { OnOk(); });
  connect(CancelButton(), &QPushButton::clicked, this, [this] { OnCancelSheet(); });
  connect(ApplyButton(), &QPushButton::clicked, this, [this] { ApplyPages(); });
  connect(HelpButton(), &QPushButton::clicked, this, [this] {
    if (CMyPropertyPage* page = ActivePage()) page->ShowHelp();
  });
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, [this] {
    if (CMyPropertyPage* page = ActivePage()) page->ShowHelp();
  });
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
}

CMyPropertySheet::~CMyPropertySheet() = default;

void CMyPropertySheet::AddPage(CMyPropertyPage* page) {
  page->sheet_ = this;
  pages_.push_back(page);
  const QSignalBlocker quiet(tabs_);  // pages become active only once the sheet is shown
  tabs_->addTab(page, page->Title());
}

CMyPropertyPage* CMyPropertySheet::ActivePage() const {
  return activeIndex_ >= 0 && activeIndex_ < PageCount() ? pages_[static_cast<size_t>(activeIndex_)] : nullptr;
}

int CMyPropertySheet::ActiveIndex() const { return activeIndex_; }

void CMyPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= PageCount()) return;
  // The first tab added is already current although activeIndex_ is still -1, because AddPage
  // blocked the signal. setCurrentIndex(0) would then signal nothing, so the activation is called
  // directly.
  if (tabs_->currentIndex() == index) {
    if (activeIndex_ != index) OnTabChanged(index);
    return;
  }
  tabs_->setCurrentIndex(index);  // OnTabChanged through the signal
}

void CMyPropertySheet::DeletePages() {
  // Cleared first so that ActivePage() gives null while the pages go. Each deletion also removes a
  // tab, and the blocked signal keeps OnTabChanged from activating a page about to be deleted.
  activeIndex_ = -1;
  const QSignalBlocker quiet(tabs_);
  for (CMyPropertyPage* page : pages_) delete page;
  pages_.clear();
}

int CMyPropertySheet::DoModal() { return exec(); }

QPushButton* CMyPropertySheet::OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
QPushButton* CMyPropertySheet::CancelButton() const { return buttons_->button(QDialogButtonBox::Cancel); }
QPushButton* CMyPropertySheet::ApplyButton() const { return buttons_->button(QDialogButtonBox::Apply); }
QPushButton* CMyPropertySheet::HelpButton() const { return buttons_->button(QDialogButtonBox::Help); }

void CMyPropertySheet::SetApplyEnabled(bool enabled) { ApplyButton()->setEnabled(enabled); }

bool CMyPropertySheet::ApplyPages() {
  for (CMyPropertyPage* page : pages_) {
    // A refusal stops the loop: earlier pages have already applied, later ones are not asked, and
    // the Apply button is left as it was. Pages never shown are skipped.
    if (page->IsInitialised() && !page->OnApply()) return false;
  }
  SetApplyEnabled(false);
  return true;
}

void CMyPropertySheet::OnOk() {
  if (!ApplyPages()) return;
  EndSheet(QDialog::Accepted);
}

void CMyPropertySheet::OnCancelSheet() {
  for (CMyPropertyPage* page : pages_) {
    if (page->IsInitialised()) page->OnCancel();
  }
  EndSheet(QDialog::Rejected);
}

void CMyPropertySheet::reject() { OnCancelSheet(); }

void CMyPropertySheet::EndSheet(int result) {
  // OnKillActive has to run while activeIndex_ still names the page. Closing uses done() and not
  // reject(), which would lead back to OnCancelSheet.
  if (CMyPropertyPage* page = ActivePage()) page->OnKillActive();
  activeIndex_ = -1;
  done(result);
}

void CMyPropertySheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event also arrives when a minimised window is restored; the active page is then kept.
  if (activeIndex_ >= 0 || PageCount() == 0) return;
  // With two pages, a selectedPage_ of 5 or -1 opens page 0.
  const int index = selectedPage_ >= 0 && selectedPage_ < PageCount() ? selectedPage_ : 0;
  SetActivePage(index);
}

void CMyPropertySheet::OnTabChanged(int index) {
  if (index == activeIndex_) return;
  // The result is ignored, so a page cannot refuse to be left.
  if (CMyPropertyPage* old = ActivePage()) old->OnKillActive();
  activeIndex_ = index;
  ActivateCurrent();
}

void CMyPropertySheet::ActivateCurrent() {
  CMyPropertyPage* page = ActivePage();
  if (page == nullptr) return;
  if (!page->initialised_) {
    // Set before the call so that a nested activation during OnInitDialog cannot initialise the
    // page twice.
    page->initialised_ = true;
    page->OnInitDialog();
  }
  page->OnSetActive();
}

void CMyPropertySheet::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  OnSheetMoved();
}

void CMyPropertySheet::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  OnSheetMoved();
}

}  // namespace vocilex

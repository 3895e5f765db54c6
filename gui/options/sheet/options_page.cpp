/*
 * Ties a page to the sheet's two configuration records and its one preview stream. A page holds
 * the stream from OnSetActive until OnKillActive. The modified flag is static, so an edit on one
 * page counts for the whole sheet.
 */
#include "gui/options/sheet/options_page.h"

#include "audio/base/log.h"
#include "gui/common/help.h"

namespace vocilex {

bool COptionsPage::modified_ = false;

COptionsPage::COptionsPage(COptionsSheet& sheet, int dialogId, const QString& title)
    : CMyPropertyPage(dialogId, title), sheet_(sheet), working_(&sheet.WorkingConfig()), saved_(&sheet.SavedConfig()) {
  modified_ = false;
}

COptionsPage::~COptionsPage() {
  // Detaches only itself; another page may hold the stream by now.
  if (sheet_.Stream().Page() == this) sheet_.Stream().SetPage(nullptr);
}

void COptionsPage::SetModified(bool modified) {
  modified_ = modified;
  CMyPropertyPage::SetModified(modified);
}

bool COptionsPage::OnApply() {
  if (!modified_) return true;
  // Cleared first, so further pages asked to apply return early.
  modified_ = false;
  sheet_.ApplyChanges();
  return true;
}

void COptionsPage::OnCancel() { modified_ = false; }

bool COptionsPage::OnSetActive() {
  LogInfo("Page changed");
  sheet_.Stream().SetPage(this);
  return true;
}

bool COptionsPage::OnKillActive() {
  sheet_.Stream().Stop();
  sheet_.Stream().SetPage(nullptr);
  return true;
}

void COptionsPage::ShowHelp() { HelpShow(WindowHandle(winId()), DialogId()); }

}  // namespace vocilex

#pragma once
// The base of every options page: the page edits the sheet's working record, marks the
// shared modified flag, takes part in the shared Apply and receives the preview stream's end
// notice while it is the visible page.

#include "gui/options/sheet/options_sheet.h"
#include "gui/options/sheet/property_sheet.h"
#include "gui/options/sheet/test_stream.h"

namespace vocilex {

class COptionsPage : public CMyPropertyPage, public TestStreamListener {
  Q_OBJECT
 public:
  // Clears the shared modified flag.
  COptionsPage(COptionsSheet& sheet, int dialogId, const QString& title);
  ~COptionsPage() override;

  // Sets the shared flag and enables the sheet's Apply button when true.
  void SetModified(bool modified);
  static bool IsModified() { return modified_; }

  bool OnApply() override;
  void OnCancel() override;
  // Attaches the page to the preview stream.
  bool OnSetActive() override;
  // Stops any preview and detaches the page.
  bool OnKillActive() override;
  // The help topic of the page's dialog id.
  void ShowHelp() override;
  // After the sheet moved or changed size, on the active page.
  virtual void OnSheetMoved() {}
  // A preview of this page has ended.
  void OnTestStreamEnded() override {}

 protected:
  COptionsSheet& sheet_;
  IniConfig* working_;
  IniConfig* saved_;

 private:
  static bool modified_;
};

}  // namespace vocilex

#pragma once
// The Options dialog: pages that edit a working copy of the configuration beside the saved
// one. Apply makes the working record the saved one, writes config.ini and voiceeffects.ini
// and tells the service to reload them. The sheet owns the pages' one preview stream and keeps
// the service's monitoring at the saved setting whenever it closes.
//
// One modified flag is shared by every options page of the process, so one Apply writes the
// files once and notifies the service once, however many pages changed. GUI thread only.

#include <memory>

#include "audio/config/ini_config.h"
#include "gui/options/sheet/property_sheet.h"
#include "gui/options/sheet/test_stream.h"

namespace vocilex {

class COptionsSheet : public CMyPropertySheet {
  Q_OBJECT
 public:
  // Loads both files into the saved record, copies it to the working one and opens the
  // preview stream on the working record's devices (a failure is shown and the sheet goes on
  // without previews).
  COptionsSheet(const QString& caption, QWidget* parent, int selectedPage);
  ~COptionsSheet() override;

  IniConfig& SavedConfig() { return savedConfig_; }
  IniConfig& WorkingConfig() { return workingConfig_; }
  TestStream& Stream() { return *testStream_; }

  // Switches the service's monitoring off for a preview. Only the service changes: the saved
  // setting stays in config.ini, so a crash during the preview loses nothing.
  static void MonitorOff();
  // Back to the saved monitoring setting.
  void MonitorRestore();

  // The shared Apply: reopens the preview stream, makes the working record the saved one,
  // writes both files and tells the service. Nothing when no page changed anything.
  void ApplyChanges();
  // How many fun sounds the main window's list can play (-1 = no limit): a save that leaves more
  // names those past it.
  void SetFunSoundLimit(int limit) { funSoundLimit_ = limit; }

 protected:
  void OnOk() override;
  void OnCancelSheet() override;
  void OnSheetMoved() override;

 private:
  // Reopens the preview stream on the working record; a failure is shown on the sheet.
  void OpenTestStream();

  IniConfig savedConfig_;
  IniConfig workingConfig_;
  std::unique_ptr<TestStream> testStream_;
  int funSoundLimit_ = -1;
};

}  // namespace vocilex

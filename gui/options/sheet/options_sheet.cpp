/*
 * Keeps two configuration records and moves edits from the working one to the saved one on Apply.
 * The base sheet's buttons arrive here through virtual calls, and both OK and Cancel put
 * monitoring back before the base closes the sheet. A MyError from the preview stream ends inside
 * OpenTestStream, so loading and saving carry on without it.
 */
#include "gui/options/sheet/options_sheet.h"

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "gui/options/data_files/unplayable_fun_sounds.h"
#include "gui/options/sheet/options_page.h"
#include "gui/shell/vocilex_server_client.h"

namespace vocilex {

COptionsSheet::COptionsSheet(const QString& caption, QWidget* parent, int selectedPage)
    : CMyPropertySheet(caption, parent, selectedPage) {
  savedConfig_.LoadAll();
  workingConfig_ = savedConfig_;
  testStream_ = std::make_unique<TestStream>();
  OpenTestStream();
}

COptionsSheet::~COptionsSheet() {
  // The pages reach the stream and the records: they go first.
  DeletePages();
  testStream_.reset();
}

void COptionsSheet::OpenTestStream() {
  try {
    testStream_->InitTestStream(workingConfig_);
  } catch (const MyError& error) {
    // Previews stay silent until the devices are mended; everything else goes on.
    error.ShowOn(WindowHandle(winId()), mb::kIconError);
  }
}

void COptionsSheet::MonitorOff() { GetServer().MonitorSwitch(false); }

void COptionsSheet::MonitorRestore() { GetServer().MonitorSet(savedConfig_.monitorOn); }

void COptionsSheet::ApplyChanges() {
  LogEnter("COptionsSheet::ApplyChanges");
  OpenTestStream();
  // The copy comes before Save because Save writes savedConfig_, and SrvUpdate comes after it so
  // that the service reloads the new files.
  savedConfig_ = workingConfig_;
  savedConfig_.Save();
  TellUnplayableFunSounds(WindowHandle(winId()), savedConfig_.funSounds, funSoundLimit_);
  GetServer().SrvUpdate();
  LogLeave("COptionsSheet::ApplyChanges");
}

void COptionsSheet::OnOk() {
  MonitorRestore();
  CMyPropertySheet::OnOk();
}

void COptionsSheet::OnCancelSheet() {
  MonitorRestore();
  CMyPropertySheet::OnCancelSheet();
}

void COptionsSheet::OnSheetMoved() {
  // The cast gives null before a page is active and for a page of another class; the move is then
  // ignored.
  if (auto* page = dynamic_cast<COptionsPage*>(ActivePage())) page->OnSheetMoved();
}

}  // namespace vocilex

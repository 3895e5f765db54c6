#pragma once
// The one seam between the GUI and the desktop: message boxes and opening documents (help
// pages). The program uses the Qt desktop (the default); tests install their own seam and
// answer the boxes. Later dialogs (file dialogs, popup menus) join it here.
//
// GUI thread only; worker threads reach it through queued calls.

#include <QUrl>
#include <string>

#include "audio/base/error_box_owner.h"

namespace vocilex {

class GuiSeam {
 public:
  virtual ~GuiSeam() = default;
  // Shows a message box (flags and result as in audio/base/my_error.h, mb::).
  virtual int ShowMessageBox(WindowHandle owner, const std::string& caption, const std::string& text,
                             unsigned flags) = 0;
  // Opens a document with the desktop's viewer; false when nothing could open it.
  virtual bool OpenUrl(const QUrl& url) = 0;
};

// The seam in use: the one installed, or the Qt desktop.
GuiSeam& CurrentGuiSeam();
// Installs a seam (nullptr restores the Qt desktop) and routes every message box of the
// program, MyError's included, through it. The caller keeps ownership.
void InstallGuiSeam(GuiSeam* seam);

}  // namespace vocilex

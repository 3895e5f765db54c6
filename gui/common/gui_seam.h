#pragma once
// The one seam between the GUI and the desktop: message boxes, file dialogs, popup menus and
// opening documents (help pages). The program uses the Qt desktop (the default); tests install
// their own seam and answer the boxes and dialogs.
//
// GUI thread only; worker threads reach it through queued calls.

#include <QPoint>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "audio/base/error_box_owner.h"

class QMenu;

namespace vocilex {

class GuiSeam {
 public:
  virtual ~GuiSeam() = default;
  // Shows a message box (flags and result as in audio/base/my_error.h, mb::).
  virtual int ShowMessageBox(WindowHandle owner, const std::string& caption, const std::string& text,
                             unsigned flags) = 0;
  // A box that does not wait for the user: it shows a state that may end by itself, until the
  // user closes it or the program takes it back with CloseNotice. Its id (never 0). By default
  // it is a message box that the user answers at once, and there is nothing to take back.
  virtual int ShowNotice(WindowHandle owner, const std::string& caption, const std::string& text, unsigned flags);
  virtual void CloseNotice(int id);
  // Opens a document with the desktop's viewer; false when nothing could open it.
  virtual bool OpenUrl(const QUrl& url) = 0;
  // The same for a caller that must hear of a failure that comes later: `failed` runs (at once
  // or later, on the GUI thread) when nothing could open the document. By default OpenUrl's
  // answer decides.
  virtual void OpenUrlReporting(const QUrl& url, std::function<void()> failed);

  // File dialogs. `filter` is a Qt name filter ("Sounds (*.wav *.mp3)"); `start` a folder or a
  // proposed file. An empty answer means cancelled. A seam that does not answer them cancels.
  virtual std::string GetOpenFileName(WindowHandle owner, const std::string& caption, const std::string& start,
                                      const std::string& filter);
  virtual std::vector<std::string> GetOpenFileNames(WindowHandle owner, const std::string& caption,
                                                    const std::string& start, const std::string& filter);
  virtual std::string GetSaveFileName(WindowHandle owner, const std::string& caption, const std::string& start,
                                      const std::string& filter);
  // A folder browser that starts at `start`; empty when cancelled (also for a seam that does
  // not answer it).
  virtual std::string GetExistingDirectory(WindowHandle owner, const std::string& caption, const std::string& start);
  // Runs a popup menu at a global position: the chosen action's data as an int, 0 when dismissed
  // (menus number their items from 1). A seam that does not answer it dismisses the menu.
  virtual int RunPopupMenu(QMenu& menu, const QPoint& at);
};

// The seam in use: the one installed, or the Qt desktop.
GuiSeam& CurrentGuiSeam();
// Installs a seam (nullptr restores the Qt desktop) and routes every message box of the
// program, MyError's included, through it. The caller keeps ownership.
void InstallGuiSeam(GuiSeam* seam);

}  // namespace vocilex

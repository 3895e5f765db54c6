#pragma once
// Help: each dialog has a topic, a page of the HTML help. The help file named by the
// configuration ("vocilex_en.chm") stands for the folder of pages help/vocilex_en/ in the
// program folder; a topic is a page there ("gui.html", "options.html#effects"), and a dialog
// without a topic opens index.html. The name may come with the program folder in front, as
// start-up hands it over. Pages open in the desktop's browser through the GUI seam.
// GUI thread only.

#include <QUrl>
#include <string>

#include "audio/base/error_box_owner.h"

namespace vocilex {

// Stores the configured help file name (cut to 259 characters).
void SetHelpFile(const std::string& helpFile);
const std::string& GetHelpFile();
// The dialog's topic; empty for a dialog without one.
std::string HelpTopic(int dialogId);
// The page for the dialog; an empty URL when the help file names a place outside the program's
// help folder or the page does not exist.
QUrl HelpTarget(int dialogId);
// Hands the dialog's page to the desktop; a dialog without a page is only logged. Whether the
// desktop could open it is known only later: when nothing opened it, a box names the page's
// file, over `owner` while that is still shown, else over the nearest shown window it stood on.
void HelpShow(WindowHandle owner, int dialogId);

}  // namespace vocilex

#pragma once
// The product's dark look (the palette of the main window's skin) for the dialogs around the
// main window and every control in them. GUI thread only.

#include <QPalette>

class QWidget;

namespace vocilex {

QPalette DialogPalette();
// The palette on the dialog, which fills its background with it.
void ApplyDialogLook(QWidget& dialog);

// The look of the whole program, set once after the application object exists: every window
// the program opens, menus, drop-down lists, message boxes and file dialogs included, is drawn
// by one style in the dialog palette, whatever the desktop's theme. Dialog buttons carry no
// pictures, and a push button that stays on (a Test button while it plays) looks pressed in.
void ApplyProgramLook();

}  // namespace vocilex

#pragma once
// The product's dark look (the palette of the main window's skin) for the dialogs around the
// main window and every control in them. GUI thread only.

#include <QPalette>

class QWidget;

namespace vocilex {

QPalette DialogPalette();
// The palette on the dialog, which fills its background with it.
void ApplyDialogLook(QWidget& dialog);

}  // namespace vocilex

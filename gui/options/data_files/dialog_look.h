#pragma once
// The product's dark palette on a dialog and everything in it. GUI thread only.

class QWidget;

namespace vocilex {

void ApplyDialogLook(QWidget& dialog);

}  // namespace vocilex

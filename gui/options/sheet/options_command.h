#pragma once
// The main window's Options command: the options sheet with every page, run modally.

class QWidget;

namespace vocilex {

// The sheet's result (QDialog::Accepted after OK).
int RunOptionsSheet(QWidget* parent);

}  // namespace vocilex

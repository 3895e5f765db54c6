/*
 * Keeps one style sheet for the editor windows and hands out the same string on every call. The
 * dialog sets it on its top-level window, from where Qt applies the rules to the widgets inside.
 */
#include "testserver/editor/editor_style.h"

namespace vocilex {

const QString& EditorStyleSheet() {
  // Built on the first call and then kept, so the returned reference stays valid. #GenericPanel
  // matches the object name set in the panel's constructor; change both together. The handle's
  // margin of -5px lets it overlap the 4px groove: 4 + 5 + 5 gives its 14px height.
  static const QString sheet = QStringLiteral(R"(
QDialog, QWidget#GenericPanel { background: #1B1E24; color: #E7E9EC; font-size: 12px; }
QGroupBox {
  background: #242830; border: 1px solid #3A404C; border-radius: 6px;
  margin-top: 7px; color: #9BA3AE;
}
QGroupBox::title {
  subcontrol-origin: margin; subcontrol-position: top left; left: 8px; top: 0px; padding: 0 3px;
  background: #1B1E24;
}
QLabel { color: #9BA3AE; background: transparent; }
QLineEdit {
  background: #1B1E24; color: #E7E9EC; border: 1px solid #3A404C; border-radius: 3px;
  padding: 0 2px; font-family: "DejaVu Sans Mono", monospace; font-size: 11px;
  selection-background-color: #2FC6B4; selection-color: #1B1E24;
}
QLineEdit:focus { border-color: #2FC6B4; }
QSlider::groove:horizontal { height: 4px; background: #2E333D; border-radius: 2px; }
QSlider::sub-page:horizontal { background: #2FC6B4; border-radius: 2px; }
QSlider::handle:horizontal {
  background: #E7E9EC; width: 14px; height: 14px; margin: -5px 0; border-radius: 7px;
}
QSlider::handle:horizontal:hover { background: #4FD8C8; }
QSlider:focus { outline: none; }
QPushButton {
  background: #2E333D; color: #E7E9EC; border: 1px solid #3A404C; border-radius: 5px;
  padding: 0 8px;
}
QPushButton:hover { background: #363C47; }
QPushButton:pressed { background: #262A32; }
QPushButton:default { border-color: #2FC6B4; }
QMessageBox { background: #1B1E24; }
)");
  return sheet;
}

}  // namespace vocilex

/*
 * Builds the effect editor's look as one constant string of Qt style rules. Type rules set the
 * dark base, and rules with an object name such as kindGroup, inUse or useButton override them, so
 * a widget gets its special look only while its objectName matches. Two labels also change their
 * border with a property called empty.
 */
#include "gui/options/effect_editor/effect_editor_look.h"

namespace vocilex {

// Qt evaluates property selectors when it polishes a widget, so code that changes "empty" on a
// label already shown must have the style applied again before the border follows.
QString EditorStyleSheet() {
  // The useButton rules need their :enabled part: a selector with a name outranks the plain
  // QPushButton:disabled rule, so without it a disabled button would keep the accent colour.
  return QStringLiteral(
      "QDialog { background: #1B1E24; color: #E7E9EC; }"
      "QLabel { color: #9BA3AE; background: transparent; }"
      // A message box over the editor inherits these rules: its text stays the text colour of
      // boxes everywhere else, not the grey of the editor's labels.
      "QMessageBox QLabel { color: #E7E9EC; }"
      "QFrame#kindGroup { background: #242830; border: 1px solid #3A404C; border-radius: 8px; }"
      "QLabel#sectionLabel { color: #E7E9EC; font-size: 11px; font-weight: 600; letter-spacing: 1px; }"
      "QLabel#inUse { color: #2FC6B4; font-weight: 600; font-size: 13px; padding: 2px 8px;"
      "  background: #1F2329; border: none; border-left: 3px solid #2FC6B4; border-radius: 2px; }"
      "QLabel#inUse[empty=\"true\"] { border-left-color: #3A404C; }"
      "QLabel#nameTooLong { color: #F5A524; }"
      "QLabel#picturePreview { background: #242830; border: 1px dashed #3A404C; border-radius: 6px; }"
      "QLabel#picturePreview[empty=\"false\"] { border: 1px solid #3A404C; }"
      "QLineEdit { background: #2E333D; color: #E7E9EC; border: 1px solid #3A404C; border-radius: 4px;"
      "  padding: 4px 6px; selection-background-color: #2FC6B4; selection-color: #1B1E24; }"
      "QLineEdit:focus { border-color: #2FC6B4; }"
      "QListWidget { background: #1B1E24; color: #E7E9EC; border: 1px solid #3A404C; border-radius: 4px;"
      "  outline: none; }"
      "QListWidget::item { padding: 3px 6px; }"
      "QListWidget::item:selected { background: #2FC6B4; color: #1B1E24; }"
      "QListWidget::item:hover:!selected { background: #2E333D; }"
      "QListWidget:disabled { color: rgba(231, 233, 236, 100); }"
      "QPushButton { background: #2E333D; color: #E7E9EC; border: 1px solid #3A404C; border-radius: 4px;"
      "  padding: 5px 10px; }"
      "QPushButton:hover { background: #363C47; }"
      "QPushButton:pressed { background: #262A32; }"
      "QPushButton:default { border-color: #2FC6B4; }"
      "QPushButton#useButton:enabled { border-color: #2FC6B4; color: #2FC6B4; font-weight: 600; }"
      "QPushButton#useButton:enabled:hover { background: #2FC6B4; color: #1B1E24; }"
      "QPushButton:disabled { color: rgba(231, 233, 236, 100); background: rgba(46, 51, 61, 100); }");
}

}  // namespace vocilex

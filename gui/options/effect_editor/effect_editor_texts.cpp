/*
 * Supplies the effect editor's texts and colours. EditorText uses an id as an index into a fixed
 * table and picks the column by the language set at that moment, so a label filled earlier keeps
 * its old text after a language change. KindHeading and AvailableHeading turn a plug-in kind into
 * such an id. The look is split between a style sheet and a palette that share colours, so a
 * change to one usually needs the same change in the other.
 */
#include "gui/options/effect_editor/effect_editor_texts.h"

#include <QColor>

#include "audio/base/string_cache.h"

namespace vocilex {
namespace {

// Both strings must be UTF-8 in the built program, since EditorText decodes them as such.
struct Text {
  const char* english;
  const char* german;
};

// In the order of EditorTextId.
constexpr Text kTexts[] = {
    {"Edit Voice Effect", "Stimmeffekt bearbeiten"},
    {"Name:", "Name:"},
    {"Set Picture...", "Bild festlegen..."},
    {"EFFECT", "EFFEKT"},
    {"FILTER", "FILTER"},
    {"EQUALIZER", "EQUALIZER"},
    {"Used effect VST:", "Verwendetes Effekt-VST:"},
    {"Use filter VST:", "Filter-VST verwenden:"},
    {"Use equalizer VST:", "Equalizer-VST verwenden:"},
    {"Available effect VST:", "Verf\u00fcgbare Effekt-VSTs:"},
    {"Available filter VST:", "Verf\u00fcgbare Filter-VSTs:"},
    {"Available equalizer VST:", "Verf\u00fcgbare Equalizer-VSTs:"},
    {"Use", "Verwenden"},
    {"Import...", "Importieren..."},
    {"Delete", "L\u00f6schen"},
    {"OK", "OK"},
    {"Cancel", "Abbrechen"},
    {"Help", "Hilfe"},
    {"Import VST plug-in", "VST-Plug-in importieren"},
    {"The effect test server has stopped. The live test and the plug-in editor windows are gone; "
     "the settings in this dialog are kept.",
     "Der Effekt-Testserver wurde beendet. Der Live-Test und die Editorfenster der Plug-ins sind "
     "geschlossen; die Einstellungen in diesem Dialog bleiben erhalten."},
    {"Restart the effect test server?", "Effekt-Testserver neu starten?"},
};

}  // namespace

// The id becomes an index with no range check, so a new id needs its table row at the same
// position. Import has the value 13 and finds "Import..."; a row left out before it would shift
// this label and the later ones by one.
QString EditorText(EditorTextId id) {
  const Text& text = kTexts[static_cast<int>(id)];
  return QString::fromUtf8(GetStringLanguage() == StringLanguage::German ? text.german : text.english);
}

// Kinds 0 and 1 are tested by value; other numbers, negative ones included, give the equalizer
// heading.
EditorTextId KindHeading(int kind) {
  return kind == 0 ? EditorTextId::EffectHeading : kind == 1 ? EditorTextId::FilterHeading : EditorTextId::EqualizerHeading;
}

EditorTextId AvailableHeading(int kind) {
  return kind == 0   ? EditorTextId::AvailableEffects
         : kind == 1 ? EditorTextId::AvailableFilters
                     : EditorTextId::AvailableEqualizers;
}

// Rules with # match a widget's object name and [empty=...] matches a dynamic property, so the
// dialog has to set both. Qt does not apply property rules again by itself when the property
// changes later; the widget must be polished anew.
QString EditorStyleSheet() {
  return QStringLiteral(
      "QDialog { background: #1B1E24; color: #E7E9EC; font-size: 13px; }"
      "QLabel { color: #9BA3AE; background: transparent; }"
      "QFrame#kindGroup { background: #242830; border: 1px solid #3A404C; border-radius: 8px; }"
      "QLabel#sectionLabel { color: #E7E9EC; font-size: 11px; font-weight: 600; letter-spacing: 1px; }"
      "QLabel#inUse { color: #2FC6B4; font-weight: 600; font-size: 13px; padding: 2px 8px;"
      "  background: #1F2329; border: none; border-left: 3px solid #2FC6B4; border-radius: 2px; }"
      "QLabel#inUse[empty=\"true\"] { border-left-color: #3A404C; }"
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
      "  padding: 5px 12px; min-width: 56px; }"
      "QPushButton:hover { background: #363C47; }"
      "QPushButton:pressed { background: #262A32; }"
      "QPushButton:default { border-color: #2FC6B4; }"
      "QPushButton:disabled { color: rgba(231, 233, 236, 100); background: rgba(46, 51, 61, 100); }"
      "QCheckBox { color: #E7E9EC; spacing: 6px; }");
}

// Roles not set here keep the caller's colours. setColor without a colour group covers active,
// inactive and disabled alike, so the dimmed text of disabled lists and buttons comes from the
// style sheet.
QPalette EditorPalette(const QPalette& base) {
  QPalette palette = base;
  palette.setColor(QPalette::Window, QColor(0x1B, 0x1E, 0x24));
  palette.setColor(QPalette::WindowText, QColor(0xE7, 0xE9, 0xEC));
  palette.setColor(QPalette::Base, QColor(0x2E, 0x33, 0x3D));
  palette.setColor(QPalette::Text, QColor(0xE7, 0xE9, 0xEC));
  palette.setColor(QPalette::Button, QColor(0x2E, 0x33, 0x3D));
  palette.setColor(QPalette::ButtonText, QColor(0xE7, 0xE9, 0xEC));
  palette.setColor(QPalette::Highlight, QColor(0x2F, 0xC6, 0xB4));
  palette.setColor(QPalette::HighlightedText, QColor(0x1B, 0x1E, 0x24));
  return palette;
}

}  // namespace vocilex

#pragma once
// The effect editor's own labels in the program's language (English or German), and its look.

#include <QPalette>
#include <QString>

namespace vocilex {

enum class EditorTextId {
  Title,
  Name,
  SetPicture,
  EffectHeading,
  FilterHeading,
  EqualizerHeading,
  UsedEffect,
  UseFilter,
  UseEqualizer,
  AvailableEffects,
  AvailableFilters,
  AvailableEqualizers,
  Use,
  Import,
  Delete,
  Ok,
  Cancel,
  Help,
  ImportCaption,
  TestServerGone,
  RestartQuestion,
};

QString EditorText(EditorTextId id);
// The section heading and the list label of a plug-in kind (0 effect, 1 filter, 2 equalizer).
EditorTextId KindHeading(int kind);
EditorTextId AvailableHeading(int kind);

// The dialog's look: the product's dark palette as a style sheet and as the widget palette
// (which draws what the style sheet leaves to the style, such as check marks).
QString EditorStyleSheet();
QPalette EditorPalette(const QPalette& base);

}  // namespace vocilex

#pragma once
// The effect editor's own labels in the program's language (English or German), and its look.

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

// The dialog's style sheet: the product's dark palette.
QString EditorStyleSheet();

}  // namespace vocilex

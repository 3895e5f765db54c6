#pragma once
// The labels of the two sound pages in the desktop's language (the string cache's language),
// and the conversion of the string table's file-dialog filters. GUI thread only.

#include <string>

namespace vocilex {

enum class SoundPageText {
  BackgroundTitle,
  FunSoundsTitle,
  Background1,
  Background2,
  Background3,
  Used,
  Available,
  Take,
  Import,
  Delete,
  NewGroup,
  NewFolder,
};

// The label in the language of the string cache (English or German).
const char* PageText(SoundPageText text);

// "Name (*.a)|*.a|Other (*.b)|*.b||" as the string table stores file-dialog filters, turned into
// the desktop dialog's "Name (*.a);;Other (*.b)".
std::string DesktopFileFilter(const std::string& tableFilter);

}  // namespace vocilex

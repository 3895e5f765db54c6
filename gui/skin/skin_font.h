#pragma once
// The font of a skin entry as a Qt font. GUI thread only (needs the application's font database).

#include <QFont>

#include "gui/skin/skin_values.h"

namespace vocilex {

// Face, pixel height, weight, italic and underline. A negative height is the character (em)
// height; a positive one the cell height (ascent plus descent), converted with the face's own
// metrics; 0 keeps the default size. A face the desktop does not have falls back to its
// sans-serif.
QFont MakeSkinFont(const SkinFontSpec& spec);

}  // namespace vocilex

// The product's colours (see DESIGN.md) for what the toolkit draws itself: menus, text fields,
// fallbacks for missing art. The art generators use the same values.
#pragma once

#include "platform/editor/geometry.h"

namespace editorpalette {

inline constexpr CColor kBackground{0x1B, 0x1E, 0x24, 255};
inline constexpr CColor kPanel{0x24, 0x28, 0x30, 255};
inline constexpr CColor kRaised{0x2E, 0x33, 0x3D, 255};
inline constexpr CColor kBorder{0x3A, 0x40, 0x4C, 255};
inline constexpr CColor kText{0xE7, 0xE9, 0xEC, 255};
inline constexpr CColor kSecondaryText{0x9B, 0xA3, 0xAE, 255};
inline constexpr CColor kAccent{0x2F, 0xC6, 0xB4, 255};
inline constexpr CColor kAccentHover{0x4F, 0xD8, 0xC8, 255};
inline constexpr CColor kOnAir{0xFF, 0x5A, 0x4E, 255};
inline constexpr CColor kWarning{0xF5, 0xA5, 0x24, 255};

}  // namespace editorpalette

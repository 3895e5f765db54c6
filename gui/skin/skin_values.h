#pragma once
// The value types of a skin file, read from an entry's text. Plain functions without Qt, so
// that the rules (number syntax, comma runs, colour clamping, font fields) are tested alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vocilex {

// Optional blanks, an optional sign, decimal digits; reading stops at the first other
// character; no digits give 0. Values beyond the 32-bit range are held at its ends.
int32_t ParseSkinNumber(std::string_view text);

// Splits at commas (a run of commas is one separator; leading commas are skipped) and reads
// each field as a number into values[0..count); missing numbers are 0, extra ones ignored.
void ParseSkinNumberList(std::string_view text, int32_t* values, size_t count);

struct SkinColour {
  int red = 0, green = 0, blue = 0;
  bool operator==(const SkinColour&) const = default;
};
// Three numbers r, g, b; each is held to 0..255; missing ones are 0.
SkinColour ParseSkinColour(std::string_view text);

struct SkinFontSpec {
  std::string face;
  int32_t height = 0;  // negative: character height in pixels; positive: cell height
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const SkinFontSpec&) const = default;
};
inline constexpr size_t kMaxFontFaceCharacters = 31;
// face, height[, weight[, style[, style]]]: fields are split at commas and not trimmed, so
// "bold", "italic" and "underline" must follow their comma directly (compared case-sensitively).
// The face is cut to 31 characters.
SkinFontSpec ParseSkinFont(std::string_view text);

// White space as the skin file knows it (blank, tab, CR, LF, vertical tab, form feed).
bool IsSkinSpace(char c);
std::string_view TrimSkinSpace(std::string_view text);

}  // namespace vocilex

/*
 * Turns the text of skin entries into numbers, number lists, colours and fonts. Lists, colours and
 * fonts are first cut by CommaFields, and their numeric parts all go through ParseSkinNumber.
 * Malformed or missing parts give zeros or defaults instead of an error, so callers get no sign
 * that the text was bad.
 */
#include "gui/skin/skin_values.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace vocilex {
namespace {

// The non-empty fields between commas, as the classic tokenizer splits them.
std::vector<std::string_view> CommaFields(std::string_view text, size_t maxFields) {
  // The fields are views into the caller's text and stay valid only as long as it does.
  std::vector<std::string_view> fields;
  size_t at = 0;
  while (fields.size() < maxFields) {
    at = text.find_first_not_of(',', at);
    if (at == std::string_view::npos) break;
    // Without a further comma, find gives npos, and the minimum turns that into the end of the
    // text.
    const size_t end = std::min(text.find(',', at), text.size());
    fields.push_back(text.substr(at, end - at));
    at = end;
  }
  return fields;
}

}  // namespace

bool IsSkinSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view TrimSkinSpace(std::string_view text) {
  while (!text.empty() && IsSkinSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSkinSpace(text.back())) text.remove_suffix(1);
  return text;
}

int32_t ParseSkinNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && IsSkinSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t value = 0;
  // The limit is one above the largest int32_t, so that -2147483648 can still be reached. Capping
  // at each digit keeps the 64-bit product from overflowing however long the number is:
  // "99999999999" stops at 2147483648 and the final clamp makes it 2147483647.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = std::min(value * 10 + (text[at] - '0'), kLimit);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void ParseSkinNumberList(std::string_view text, int32_t* values, size_t count) {
  const std::vector<std::string_view> fields = CommaFields(text, count);
  for (size_t i = 0; i < count; ++i) values[i] = i < fields.size() ? ParseSkinNumber(fields[i]) : 0;
}

SkinColour ParseSkinColour(std::string_view text) {
  int32_t rgb[3];
  ParseSkinNumberList(text, rgb, 3);
  auto component = [](int32_t v) { return static_cast<int>(std::clamp(v, 0, 255)); };
  return {component(rgb[0]), component(rgb[1]), component(rgb[2])};
}

SkinFontSpec ParseSkinFont(std::string_view text) {
  const std::vector<std::string_view> fields = CommaFields(text, 5);
  SkinFontSpec spec;
  if (!fields.empty()) spec.face = std::string(fields[0].substr(0, kMaxFontFaceCharacters));
  if (fields.size() > 1) spec.height = ParseSkinNumber(fields[1]);
  if (fields.size() > 2) spec.bold = fields[2] == "bold";
  // CommaFields stops at five fields, so at most two styles are read, in either order.
  for (size_t i = 3; i < fields.size(); ++i) {
    if (fields[i] == "italic") spec.italic = true;
    if (fields[i] == "underline") spec.underline = true;
  }
  return spec;
}

}  // namespace vocilex

/*
 * Turns the text stored under a section and key into a typed value, and finds names that are a
 * prefix followed by a number. The single-value readers look the key up and fall back to the
 * caller's default when there is no text or, for numbers, when it does not parse. The two index
 * functions run one shared filter over a list of key or section names. Nothing is kept between
 * calls.
 */
#include "audio/config/ini_value_readers.h"

#include <algorithm>
#include <vector>

#include "audio/base/text_format.h"
#include "platform/ini/ini_number.h"

namespace vocilex {

std::string IniReadString(const ini::IniDocument& file, std::string_view section, std::string_view key,
                          std::string_view defaultText, size_t maxCharacters) {
  auto value = file.Get(section, key);
  std::string text = value ? std::move(*value) : std::string(defaultText);
  // Runs after the choice, so the default text is held to the limit as well.
  Utf8CutCharacters(text, maxCharacters);
  return text;
}

int32_t IniReadInt(const ini::IniDocument& file, std::string_view section, std::string_view key, int32_t defaultValue) {
  auto value = file.Get(section, key);
  if (!value) return defaultValue;
  auto number = ini::ParseInt(*value);
  return number ? static_cast<int32_t>(*number) : defaultValue;
}

namespace {

// Unsigned values are cut to the field's width, as a cast would.
template <typename Unsigned>
Unsigned ReadUnsigned(const ini::IniDocument& file, std::string_view section, std::string_view key,
                      Unsigned defaultValue) {
  auto value = file.Get(section, key);
  if (!value) return defaultValue;
  auto number = ini::ParseUnsigned(*value);
  // The default replaces only a missing or unparsable text, not a number too big for the field: a
  // parsed 300 read as uint8_t gives 44 (300 - 256).
  return number ? static_cast<Unsigned>(*number) : defaultValue;
}

}  // namespace

uint32_t IniReadU32(const ini::IniDocument& file, std::string_view section, std::string_view key,
                    uint32_t defaultValue) {
  // The type of defaultValue selects the template's width, here 32 bits.
  return ReadUnsigned(file, section, key, defaultValue);
}

uint16_t IniReadU16(const ini::IniDocument& file, std::string_view section, std::string_view key,
                    uint16_t defaultValue) {
  return ReadUnsigned(file, section, key, defaultValue);
}

uint8_t IniReadU8(const ini::IniDocument& file, std::string_view section, std::string_view key, uint8_t defaultValue) {
  return ReadUnsigned(file, section, key, defaultValue);
}

float IniReadFloat(const ini::IniDocument& file, std::string_view section, std::string_view key, float defaultValue) {
  auto value = file.Get(section, key);
  if (!value) return defaultValue;
  auto number = ini::ParseFloat(*value);
  return number ? *number : defaultValue;
}

namespace {

// The indices N of the names "<prefix>N", N written as "%u" would write it and below `limit`,
// ascending and without repeats.
std::vector<uint32_t> IndexedNames(const std::vector<std::string>& names, std::string_view prefix, uint64_t limit) {
  std::vector<uint32_t> indices;
  std::string lowerPrefix = ini::LowerAscii(prefix);
  for (const std::string& name : names) {
    std::string lower = ini::LowerAscii(name);
    // A name equal to the prefix is skipped too, so digits is never empty and front() below is
    // valid.
    if (lower.size() <= lowerPrefix.size() || lower.compare(0, lowerPrefix.size(), lowerPrefix) != 0) continue;
    std::string_view digits = std::string_view(lower).substr(lowerPrefix.size());
    // Ten digits are enough for every uint32_t, and even 9999999999 fits in the 64-bit index, so
    // the sum cannot overflow.
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    if (digits.size() > 1 && digits.front() == '0') continue;  // "%u" never writes leading zeros
    uint64_t index = 0;
    for (char digit : digits) index = index * 10 + static_cast<uint64_t>(digit - '0');
    if (index < limit) indices.push_back(static_cast<uint32_t>(index));
  }
  // std::unique drops only neighbours, so sorting comes first. Repeats come from names differing
  // in case: with prefix "param_" and limit 3, the names param_2, PARAM_0, Param_2, param_01 and
  // param_7 give 0 and 2.
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  return indices;
}

}  // namespace

std::vector<uint32_t> IniIndexedKeys(const ini::IniDocument& file, std::string_view section, std::string_view prefix,
                                     uint64_t limit) {
  return IndexedNames(file.Keys(section), prefix, limit);
}

std::vector<uint32_t> IniIndexedSections(const ini::IniDocument& file, std::string_view prefix, uint64_t limit) {
  return IndexedNames(file.SectionNames(), prefix, limit);
}

}  // namespace vocilex

#pragma once
// Reading one key of a configuration file with the rules of the configuration record: texts
// keep at most 1023 characters; numbers read as "%d", "%u" or "%f" and keep the low bits of their
// field; a missing key, and a text that is not a number, give the default.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini/ini_document.h"

namespace vocilex {

// Texts are read as through a buffer of 1024 characters.
constexpr size_t kIniValueCharacters = 1023;

std::string IniReadString(const ini::IniDocument& file, std::string_view section, std::string_view key,
                          std::string_view defaultText, size_t maxCharacters = kIniValueCharacters);
int32_t IniReadInt(const ini::IniDocument& file, std::string_view section, std::string_view key, int32_t defaultValue);
uint32_t IniReadU32(const ini::IniDocument& file, std::string_view section, std::string_view key,
                    uint32_t defaultValue);
uint16_t IniReadU16(const ini::IniDocument& file, std::string_view section, std::string_view key,
                    uint16_t defaultValue);
uint8_t IniReadU8(const ini::IniDocument& file, std::string_view section, std::string_view key, uint8_t defaultValue);
float IniReadFloat(const ini::IniDocument& file, std::string_view section, std::string_view key, float defaultValue);

// The indices N of the keys "<prefix>N" of a section, N written as "%u" would write it and
// below `limit`, ascending and without repeats.
std::vector<uint32_t> IniIndexedKeys(const ini::IniDocument& file, std::string_view section, std::string_view prefix,
                                     uint64_t limit);
// The indices N of the sections "<prefix>N", the same way.
std::vector<uint32_t> IniIndexedSections(const ini::IniDocument& file, std::string_view prefix, uint64_t limit);

}  // namespace vocilex

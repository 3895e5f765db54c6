#pragma once
// Numbers in ini files, written and read the same way whatever the process locale is:
// "%d", "%u" and "%f" (six decimals, always a full stop).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vocilex::ini {

std::string FormatInt(int64_t value);
std::string FormatUnsigned(uint64_t value);
std::string FormatFloat(double value);

// Read like scanf: leading blanks skipped, an optional sign, then digits; text behind the
// number is ignored. nullopt when no number starts the text. A number beyond 64 bits
// saturates; a minus sign before an unsigned number wraps as scanf does. Callers keep the low
// bits of the field they store into.
std::optional<int64_t> ParseInt(std::string_view text);
std::optional<uint64_t> ParseUnsigned(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

// Whether the text, blanks around it aside, is one number and nothing else, as the readers above
// take it: "-20" is no whole unsigned number (it would wrap), "6e1" and "0,5" leave text behind.
bool IsWholeUnsigned(std::string_view text);
bool IsWholeFloat(std::string_view text);

}  // namespace vocilex::ini

/*
 * Turns integers and floats into text and back with std::to_chars, std::from_chars and a digit
 * loop, none of which look at the process locale. ParseInt and ParseUnsigned share ParseMagnitude,
 * which collects the sign and the digits separately; each then fits the pair into its own range.
 * ParseFloat strips blanks and sign itself, because from_chars takes neither leading blanks nor a
 * plus. The whole-number checks trim both ends and demand that nothing is left over.
 */
#include "platform/ini/ini_number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vocilex::ini {
namespace {

struct Magnitude {
  bool negative = false;
  uint64_t value = 0;
  bool saturated = false;
};

std::string_view SkipBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r\n\v\f");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// The sign must touch its first digit: "-" and "- 5" both give nullopt.
std::optional<Magnitude> ParseMagnitude(std::string_view text) {
  text = SkipBlanks(text);
  Magnitude result;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    result.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    uint64_t digit = static_cast<uint64_t>(text[digits] - '0');
    // Tested before multiplying, since unsigned overflow would wrap silently: 1844674407370955161
    // still takes a 5, which makes 2^64 - 1, but a 6 saturates. Once the value is at the maximum
    // this test holds for every later digit, so the loop only runs over the rest.
    if (result.value > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
      result.saturated = true;
      result.value = std::numeric_limits<uint64_t>::max();
    } else if (!result.saturated) {
      result.value = result.value * 10 + digit;
    }
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return result;
}

std::string_view Trimmed(std::string_view text) {
  text = SkipBlanks(text);
  const size_t last = text.find_last_not_of(" \t\r\n\v\f");
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace

std::string FormatInt(int64_t value) {
  char buffer[32];
  // to_chars writes no terminating zero, so the string is built from both ends.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::string FormatUnsigned(uint64_t value) {
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::string FormatFloat(double value) {
  // The largest double has 309 digits before the point; with sign, point and six decimals that is
  // 317 characters.
  char buffer[512];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return "0.000000";
  return std::string(buffer, result.ptr);
}

std::optional<int64_t> ParseInt(std::string_view text) {
  auto magnitude = ParseMagnitude(text);
  if (!magnitude) return std::nullopt;
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (magnitude->negative) {
    // The negative side reaches one further: a magnitude of 2^63 passes this test, and 0 - 2^63 in
    // unsigned arithmetic is 2^63 again, which casts to INT64_MIN.
    if (magnitude->value > kMaxPositive + 1) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(0 - magnitude->value);
  }
  if (magnitude->value > kMaxPositive) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(magnitude->value);
}

std::optional<uint64_t> ParseUnsigned(std::string_view text) {
  auto magnitude = ParseMagnitude(text);
  if (!magnitude) return std::nullopt;
  // "-7" becomes 2^64 - 7, whose low 32 bits are those of a 32-bit -7.
  return magnitude->negative ? 0 - magnitude->value : magnitude->value;
}

std::optional<float> ParseFloat(std::string_view text) {
  text = SkipBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
    // from_chars accepts a minus of its own, so "--5" would otherwise be read as -5 and flipped to
    // 5.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: tell the two apart by the sign of the exponent.
    std::string_view number(text.data(), static_cast<size_t>(result.ptr - text.data()));
    size_t exponent = number.find_first_of("eE");
    bool tiny = exponent != std::string_view::npos && exponent + 1 < number.size() && number[exponent + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (result.ec != std::errc()) {
    return std::nullopt;
  }
  if (negative) value = -value;
  // Converting a finite double beyond float's range is undefined, so 1e39 becomes infinity first.
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
    value = value < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  return static_cast<float>(value);
}

bool IsWholeUnsigned(std::string_view text) {
  text = Trimmed(text);
  // Only a plus is dropped; a minus stays and fails the digit test.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsWholeFloat(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Out of range still counts as read, because ParseFloat gives a value for such text too: "1e400"
  // is whole.
  const bool read = result.ec == std::errc() || result.ec == std::errc::result_out_of_range;
  return !text.empty() && read && result.ptr == text.data() + text.size();
}

}  // namespace vocilex::ini

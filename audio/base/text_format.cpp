#include "audio/base/text_format.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace vocilex {

size_t Utf8CutLength(const char* text, size_t length, size_t maxBytes) {
  if (length <= maxBytes) return length;
  // Find the first byte of the last character kept and drop it when it is incomplete. Only the
  // kept bytes are looked at, so this also works after a formatter overwrote the next byte.
  size_t start = maxBytes;
  size_t stepped = 0;
  while (start > 0 && stepped < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
    --start;
    ++stepped;
  }
  if (start == 0) return maxBytes;
  unsigned char lead = static_cast<unsigned char>(text[start - 1]);
  size_t expected = lead < 0x80             ? 1
                    : (lead & 0xE0) == 0xC0 ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 1;
  return (start - 1) + expected > maxBytes ? start - 1 : maxBytes;
}

void Utf8Cut(std::string& text, size_t maxBytes) { text.resize(Utf8CutLength(text.data(), text.size(), maxBytes)); }

size_t Utf8CharactersLength(const char* text, size_t length, size_t maxCharacters) {
  size_t at = 0;
  for (size_t characters = 0; at < length && characters < maxCharacters; ++characters) {
    // Step over the lead byte and the continuation bytes that follow it.
    ++at;
    while (at < length && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

void Utf8CutCharacters(std::string& text, size_t maxCharacters) {
  text.resize(Utf8CharactersLength(text.data(), text.size(), maxCharacters));
}

namespace {

// The next code point of text at `at`; a byte that starts no valid sequence is returned as
// itself, offset past the code points, so it never equals a real character.
uint32_t NextCodePoint(std::string_view text, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  size_t extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;
  if (extra > 0 && at + extra < text.size()) {
    uint32_t code = lead & (0x3F >> extra);
    size_t i = 1;
    for (; i <= extra && (byte(at + i) & 0xC0) == 0x80; ++i) code = (code << 6) | (byte(at + i) & 0x3F);
    if (i > extra) {
      at += extra + 1;
      return code;
    }
  }
  ++at;
  return 0x110000 + lead;
}

uint32_t FoldCase(uint32_t code) {
  if (code < 0x80) return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
  // The C.UTF-8 locale knows every character's lower case, whatever locale the process uses.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0) || code > 0x10FFFF) return code;
  return static_cast<uint32_t>(towlower_l(static_cast<wint_t>(code), utf8));
}

}  // namespace

bool Utf8EqualsIgnoringCase(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

size_t FormatTextV(char* buffer, size_t size, const char* fmt, va_list args) {
  if (size == 0) return 0;
  buffer[0] = '\0';
  if (fmt == nullptr) return 0;
  int wanted = std::vsnprintf(buffer, size, fmt, args);
  if (wanted < 0) {
    buffer[0] = '\0';
    return 0;
  }
  size_t length = static_cast<size_t>(wanted);
  if (length >= size) {
    // vsnprintf cut at size - 1 bytes, possibly inside a character.
    length = Utf8CutLength(buffer, size, size - 1);
    buffer[length] = '\0';
  }
  return length;
}

size_t FormatText(char* buffer, size_t size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  size_t length = FormatTextV(buffer, size, fmt, args);
  va_end(args);
  return length;
}

std::string FormatStringV(size_t maxBytes, const char* fmt, va_list args) {
  if (fmt == nullptr) return {};
  va_list copy;
  va_copy(copy, args);
  int wanted = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (wanted <= 0) return {};
  size_t length = static_cast<size_t>(wanted);
  std::string text(length, '\0');
  std::vsnprintf(text.data(), length + 1, fmt, args);
  Utf8Cut(text, maxBytes);
  return text;
}

std::string FormatString(size_t maxBytes, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = FormatStringV(maxBytes, fmt, args);
  va_end(args);
  return text;
}

}  // namespace vocilex

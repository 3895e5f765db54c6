#include "audio/base/text_format.h"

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
  size_t expected = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
  return (start - 1) + expected > maxBytes ? start - 1 : maxBytes;
}

void Utf8Cut(std::string& text, size_t maxBytes) {
  text.resize(Utf8CutLength(text.data(), text.size(), maxBytes));
}

void Utf8CutCharacters(std::string& text, size_t maxCharacters) {
  size_t at = 0;
  for (size_t characters = 0; at < text.size() && characters < maxCharacters; ++characters) {
    // Step over the lead byte and the continuation bytes that follow it.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  text.resize(at);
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

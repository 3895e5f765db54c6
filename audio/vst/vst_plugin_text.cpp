/*
 * Decides for a text as a whole whether it is UTF-8 and converts it only if it is not. One
 * malformed sequence makes every byte count as Windows-1252, so correct sequences elsewhere in
 * that text are converted byte by byte too.
 */
#include "audio/vst/vst_plugin_text.h"

#include <cstdint>

namespace vocilex {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) {
  // No step in the loop header: each pass moves on by the length of the sequence it has just
  // checked.
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t extra;
    uint32_t code;
    if (lead < 0x80) {
      ++at;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      code = lead & 0x07;
    } else {
      return false;
    }
    // A lone C3 needs one more byte: 0 + 1 >= 1, so it is rejected before anything past the end is
    // read.
    if (at + extra >= text.size()) return false;  // cut short
    for (size_t i = 1; i <= extra; ++i) {
      const auto byte = static_cast<unsigned char>(text[at + i]);
      if (!isContinuation(byte)) return false;
      code = (code << 6) | (byte & 0x3F);
    }
    // Smallest code that needs 1, 2 or 3 continuation bytes. C0 AF decodes to 0x2F, below 0x80,
    // and is refused as overlong.
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at += extra + 1;
  }
  return true;
}

// Code points of bytes 0x80..0x9F in Windows-1252; the five unassigned bytes become U+FFFD.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Writes at most three bytes, so code must stay below 0x10000; the values passed here end at
// 0xFFFD. 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string PluginTextToUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Outside 80..9F a Windows-1252 byte equals its code point: F6 stays 0xF6, while 80 is looked
    // up as 0x20AC.
    appendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte);
  }
  return out;
}

}  // namespace vocilex

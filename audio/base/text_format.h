#pragma once
// Bounded printf-style formatting for the fixed-size text buffers of the log writer and the
// error texts. Output that does not fit is cut, never split inside a UTF-8 sequence.

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace vocilex {

// Length of the longest prefix of text[0..length) that is at most maxBytes long and does not
// end inside a UTF-8 sequence.
size_t Utf8CutLength(const char* text, size_t length, size_t maxBytes);

// Cuts text to at most maxBytes bytes on a character boundary.
void Utf8Cut(std::string& text, size_t maxBytes);

// Length in bytes of the first maxCharacters characters of text[0..length) (code points; a
// byte that starts no valid sequence counts as one character).
size_t Utf8CharactersLength(const char* text, size_t length, size_t maxCharacters);

// Cuts text to its first maxCharacters characters (code points; a byte that starts no valid
// sequence counts as one character).
void Utf8CutCharacters(std::string& text, size_t maxCharacters);

// Whether two UTF-8 texts are equal without regard to case (simple case folding of each
// character, the same in every process locale). Invalid bytes compare as themselves.
bool Utf8EqualsIgnoringCase(std::string_view a, std::string_view b);

// printf into buffer (size bytes, size >= 1); always terminated; returns the length written.
size_t FormatTextV(char* buffer, size_t size, const char* fmt, va_list args);
size_t FormatText(char* buffer, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// printf into a new string of at most maxBytes bytes.
std::string FormatStringV(size_t maxBytes, const char* fmt, va_list args);
std::string FormatString(size_t maxBytes, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace vocilex

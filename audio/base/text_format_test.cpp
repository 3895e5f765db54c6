/*
 * Tests the UTF-8 helpers and the bounded formatting on small tables of cases. The inputs are
 * written as byte escapes so that the limits can be placed inside a multi-byte character, where a
 * plain byte cut would leave half of it.
 */
#include "audio/base/text_format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vocilex {
namespace {

TEST(TextFormatTest, CutsOnCharacterBoundaries) {
  struct Case {
    const char* text;
    size_t maxBytes;
    size_t expected;
  };
  // In the "a\xE2\x82\xAC" row with limit 3, the kept bytes end in 82. Stepping back finds the
  // lead E2 at offset 1, whose three bytes would end at 4, past the limit, so only 1 byte remains.
  const Case cases[] = {
      {"abcdef", 3, 3},
      {"ab\xC3\xA4", 3, 2},  // two-byte character would be split
      {"ab\xC3\xA4", 4, 4},
      {"a\xE2\x82\xAC"
       "b",
       3, 1},  // three-byte character
      {"a\xE2\x82\xAC"
       "b",
       4, 4},
      {"\xF0\x9F\x8E\xB5x", 2, 0},  // four-byte character
      {"short", 99, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8CutLength(c.text, std::strlen(c.text), c.maxBytes), c.expected) << c.text << " " << c.maxBytes;
  }
}

TEST(TextFormatTest, CutsToACountOfCharacters) {
  struct Case {
    std::string text;
    size_t maxCharacters;
    std::string expected;
  };
  // The limit counts code points, not bytes: two characters of the third row take 1 + 4 = 5 bytes.
  const Case cases[] = {
      {"abcdef", 3, "abc"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC", 2, "\xC3\xA4\xC3\xB6"},  // two bytes each, counted once
      {"a\xF0\x9F\x8E\xB5"
       "b",
       2, "a\xF0\x9F\x8E\xB5"},
      {"short", 99, "short"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    Utf8CutCharacters(text, c.maxCharacters);
    EXPECT_EQ(text, c.expected) << c.text << " " << c.maxCharacters;
  }
}

TEST(TextFormatTest, ComparesWithoutRegardToCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // As code points, C3 and E3 would be the two cases of one letter. As stray bytes they are moved
  // past the Unicode range, so they are not folded and stay different.
  const Case cases[] = {
      {"Robot", "rOBOT", true},
      {"\xC3\x84rger", "\xC3\xA4RGER", true},                                                          // Ärger, äRGER
      {"\xD0\x93\xD0\x9E\xD0\x9B\xD0\x9E\xD0\xA1", "\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x81", true},  // ГОЛОС, голос
      {"Robot", "Robot2", false},
      {"a\xC3", "a\xC3", true},  // a cut sequence equals itself
      {"a\xC3", "a\xE3", false},
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(TextFormatTest, FormatTextIsBoundedAndTerminated) {
  char buffer[8];
  // The full text "ab-12345" needs 8 bytes plus the terminator. Seven fit, and the result is the
  // length written, not the 8 that snprintf would report.
  EXPECT_EQ(FormatText(buffer, sizeof buffer, "%s-%d", "ab", 12345), 7u);
  EXPECT_STREQ(buffer, "ab-1234");
  // snprintf keeps seven bytes, the last being the lone lead C3, which is then dropped to leave 6.
  EXPECT_EQ(FormatText(buffer, sizeof buffer, "%s", "aaaaaa\xC3\xA4"), 6u);  // "ä" would not fit
  EXPECT_STREQ(buffer, "aaaaaa");
  // This limit does not include a terminator, so 4 leaves four digits.
  EXPECT_EQ(FormatString(4, "%d", 123456), "1234");
}

}  // namespace
}  // namespace vocilex

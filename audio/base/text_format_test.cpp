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
  const Case cases[] = {
      {"abcdef", 3, 3},
      {"ab\xC3\xA4", 3, 2},          // two-byte character would be split
      {"ab\xC3\xA4", 4, 4},
      {"a\xE2\x82\xAC" "b", 3, 1},   // three-byte character
      {"a\xE2\x82\xAC" "b", 4, 4},
      {"\xF0\x9F\x8E\xB5x", 2, 0},   // four-byte character
      {"short", 99, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8CutLength(c.text, std::strlen(c.text), c.maxBytes), c.expected) << c.text << " " << c.maxBytes;
  }
}

TEST(TextFormatTest, FormatTextIsBoundedAndTerminated) {
  char buffer[8];
  EXPECT_EQ(FormatText(buffer, sizeof buffer, "%s-%d", "ab", 12345), 7u);
  EXPECT_STREQ(buffer, "ab-1234");
  EXPECT_EQ(FormatText(buffer, sizeof buffer, "%s", "aaaaaa\xC3\xA4"), 6u);  // "ä" would not fit
  EXPECT_STREQ(buffer, "aaaaaa");
  EXPECT_EQ(FormatString(4, "%d", 123456), "1234");
}

}  // namespace
}  // namespace vocilex

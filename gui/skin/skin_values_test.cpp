/*
 * Checks the skin value parsers through tables of input text and expected result. Number lists,
 * colours and fonts each have their own test, with the weight on comma runs, missing fields, stray
 * blanks and values out of range.
 */
#include "gui/skin/skin_values.h"

#include <gtest/gtest.h>

#include <climits>

namespace vocilex {
namespace {

TEST(SkinValues, NumbersAndNumberLists) {
  struct Case {
    const char* text;
    int32_t expected[4];
  };
  // Each value read as a position (four numbers); the first is also read as a number.
  const Case cases[] = {
      {"12", {12, 0, 0, 0}},
      {"  -7px", {-7, 0, 0, 0}},
      {"+5", {5, 0, 0, 0}},
      {"abc", {0, 0, 0, 0}},
      {"1,2,3,4,5", {1, 2, 3, 4}},
      {",,3,,,4", {3, 4, 0, 0}},
      {"10, 20, 50, 0", {10, 20, 50, 0}},
      {"7,x,9", {7, 0, 9, 0}},
      {"1,2,", {1, 2, 0, 0}},
      {"99999999999", {INT32_MAX, 0, 0, 0}},
      {"-99999999999,-2147483648", {INT32_MIN, INT32_MIN, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t values[4];
    ParseSkinNumberList(c.text, values, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(values[i], c.expected[i]) << i;
    // Text with a leading comma is left out here: cutting ",,3,,,4" at its first comma leaves
    // nothing, which reads as 0, while the list skips the commas and starts with 3.
    if (c.text[0] != ',') {
      EXPECT_EQ(ParseSkinNumber(std::string_view(c.text).substr(0, std::string_view(c.text).find(','))), c.expected[0]);
    }
  }
}

TEST(SkinValues, ColoursClampEachComponent) {
  EXPECT_EQ(ParseSkinColour("255,0"), (SkinColour{255, 0, 0}));
  EXPECT_EQ(ParseSkinColour("0, 128, 255"), (SkinColour{0, 128, 255}));
  EXPECT_EQ(ParseSkinColour("300,-5,20"), (SkinColour{255, 0, 20}));
  // The limit of three fields leaves the 4 unread.
  EXPECT_EQ(ParseSkinColour(",,1,,2,,3,4"), (SkinColour{1, 2, 3}));
  // The number is first held at the largest int32_t and then at 255, so it doesn't wrap round to
  // some other colour.
  EXPECT_EQ(ParseSkinColour("99999999999,1,1"), (SkinColour{255, 1, 1}));
}

TEST(SkinValues, FontFieldsAreNotTrimmed) {
  struct Case {
    const char* text;
    SkinFontSpec expected;
  };
  // The expected values stand in the order face, height, bold, italic, underline. A blank after a
  // comma does no harm to the height, since number parsing skips it, but " bold" no longer equals
  // "bold". In the row ending in "extra", that sixth field lies beyond the limit of five.
  const Case cases[] = {
      {"Tahoma,-11,bold,italic", {"Tahoma", -11, true, true, false}},
      {"Tahoma, -11, bold, italic", {"Tahoma", -11, false, false, false}},
      {"Tahoma,12,normal,underline,italic", {"Tahoma", 12, false, true, true}},
      {"Tahoma,12,Bold,Italic", {"Tahoma", 12, false, false, false}},
      {"Tahoma", {"Tahoma", 0, false, false, false}},
      {"Tahoma,,bold", {"Tahoma", 0, false, false, false}},  // a comma run: "bold" is the height
      {"Tahoma,8,bold,italic,underline,extra", {"Tahoma", 8, true, true, true}},
      {"An extremely long face name that goes on,9", {"An extremely long face name tha", 9, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseSkinFont(c.text), c.expected);
  }
}

}  // namespace
}  // namespace vocilex

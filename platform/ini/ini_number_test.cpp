/*
 * Checks the integer readers against one table of texts, then float conversion in both directions
 * under a decimal-comma locale where the system has one. Each table row goes through both integer
 * readers, so signed and unsigned results stand side by side.
 */
#include "platform/ini/ini_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace vocilex::ini {
namespace {

TEST(IniNumberTest, ParsesLikeScanf) {
  struct Case {
    const char* text;
    std::optional<int64_t> asInt;
    std::optional<uint64_t> asUnsigned;
  };
  const Case cases[] = {
      {"42", 42, 42u},
      {"  -7xyz", -7, 0 - uint64_t{7}},
      {"+3", 3, 3u},
      {"", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"99999999999999999999999", INT64_MAX, UINT64_MAX},
      {"70000", 70000, 70000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseInt(c.text), c.asInt) << c.text;
    EXPECT_EQ(ParseUnsigned(c.text), c.asUnsigned) << c.text;
  }
}

TEST(IniNumberTest, FloatsIgnoreTheLocale) {
  // A locale with a decimal comma must change neither direction.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied, because a later setlocale call may overwrite the returned string.
  std::string saved = previous ? previous : "C";
  bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  EXPECT_EQ(FormatFloat(0.5), "0.500000");
  EXPECT_EQ(FormatFloat(-1.25), "-1.250000");
  EXPECT_EQ(FormatFloat(1.0 / 3.0), "0.333333");
  EXPECT_EQ(ParseFloat("0.25"), 0.25f);
  EXPECT_EQ(ParseFloat(" +1.5e1 "), 15.0f);
  // Reading stops at the comma and keeps the 0, even where the locale has a decimal comma.
  EXPECT_EQ(ParseFloat("0,5"), 0.0f);
  EXPECT_EQ(ParseFloat("x"), std::nullopt);
  EXPECT_EQ(ParseFloat("1e-400"), 0.0f);
  // 1e300 fits a double but not a float, so this covers the narrowing step.
  EXPECT_TRUE(std::isinf(*ParseFloat("1e300")));
  EXPECT_EQ(FormatInt(-5), "-5");
  EXPECT_EQ(FormatUnsigned(4294967295u), "4294967295");
  std::setlocale(LC_ALL, saved.c_str());
  if (!german) GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed; checked in the C locale only";
}

}  // namespace
}  // namespace vocilex::ini

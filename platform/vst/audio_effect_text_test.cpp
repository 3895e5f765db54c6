/*
 * Checks the parameter texts at the edges of their eight-character width, and the values that get
 * a fixed text instead of a number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/vst/audio_effect.h"

namespace {

std::string floatText(float value) {
  // The filler would show up in the result if a function wrote nothing.
  char text[32] = "untouched";
  AudioEffect::float2string(value, text);
  return text;
}

std::string longText(long value) {
  char text[32] = "untouched";
  AudioEffect::long2string(value, text);
  return text;
}

std::string dBText(float value) {
  char text[32] = "untouched";
  AudioEffect::dB2string(value, text);
  return text;
}

// -12.25 uses four characters for sign, digits and point, leaving four decimals. 99999992 is the
// largest float below 1e8; negative values reach the limit a digit earlier because of the sign.
TEST(ParameterText, FloatFillsEightCharacters) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0.000000"},          {0.5f, "0.500000"},
      {2.125f, "2.125000"},        {-12.25f, "-12.2500"},
      {1234567.0f, "1234567"},     {99999992.0f, "99999992"},
      {-9999999.0f, "-9999999"},   {1e8f, " Huge!  "},
      {-1e7f, " Huge!  "},         {std::numeric_limits<float>::infinity(), " Huge!  "},
      {std::nanf(""), " Huge!  "},
  };
  for (const auto& c : cases) EXPECT_EQ(floatText(c.value), c.text) << c.value;
}

TEST(ParameterText, LongIsSevenWideUntilItNoLongerFits) {
  EXPECT_EQ(longText(4999), "   4999");
  EXPECT_EQ(longText(-5), "     -5");
  // Seven is only the minimum width, so eight digits still fit, while -10000000 would need nine
  // characters.
  EXPECT_EQ(longText(99999999), "99999999");
  EXPECT_EQ(longText(100000000), " Huge!  ");
  EXPECT_EQ(longText(-10000000), " Huge!  ");
}

TEST(ParameterText, DecibelsOfLinearGain) {
  EXPECT_EQ(dBText(1.0f), "0.000000");
  // 20 log10(10) is 20, and two digits plus the point leave five decimals.
  EXPECT_EQ(dBText(10.0f), "20.00000");
  EXPECT_EQ(dBText(0.0f), "-oo");
  EXPECT_EQ(dBText(-1.0f), "-oo");
}

TEST(ParameterText, HertzOfAPeriodAtTheCurrentSampleRate) {
  AudioEffect effect(nullptr, 1, 1);
  char text[32];
  effect.Hz2string(100.0f, text);
  EXPECT_STREQ(text, "441.0000");
  effect.setSampleRate(48000.0f);
  effect.Hz2string(100.0f, text);
  EXPECT_STREQ(text, "480.0000");
  // Zero samples would divide by zero, so it has its own text.
  effect.Hz2string(0.0f, text);
  EXPECT_STREQ(text, "0.000000");
}

}  // namespace

#include "audio/vst/vst_plugin_text.h"

#include <gtest/gtest.h>

namespace vocilex {
namespace {

TEST(PluginText, UnicodeIsKeptAndEightBitTextIsConverted) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"Fixture Gain", "Fixture Gain"},
      {"R\xC3\xB6hre \xE2\x82\xAC", "R\xC3\xB6hre \xE2\x82\xAC"},  // UTF-8 already
      {"R\xF6hre", "R\xC3\xB6hre"},                                // Windows-1252 o umlaut
      {"\x80 5", "\xE2\x82\xAC 5"},                                // the euro sign
      {"a\x81z", "a\xEF\xBF\xBDz"},                                // unassigned byte
      {"\xC3", "\xC3\x83"},                                        // a sequence cut short
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                            // an overlong form
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},            // a surrogate
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PluginTextToUtf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vocilex

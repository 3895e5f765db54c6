/*
 * Checks how the configured language and the desktop locale combine, by writing a small
 * configuration file for each table row, setting LANG and comparing the chosen language. Rows with
 * a language code pair it with a locale that would give the other answer where possible.
 */
#include "audio/config/text_language.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/base/testing/temp_folder.h"

namespace vocilex {
namespace {

// config.ini's language once it names one, the desktop's before.
TEST(TextLanguage, ConfigIniNamesItOnceItIsThereTheDesktopBefore) {
  testing::TempFolder folder;
  const std::string config = folder.File("config.ini");
  // By the usual locale order these outrank LANG, so an inherited value could hide the locale a
  // row sets.
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(variable);
  const struct {
    const char* content;  // nullptr: no file
    const char* locale;
    StringLanguage expected;
  } cases[] = {
      {"[sys]\nlang=de\n", "en_US.UTF-8", StringLanguage::German},
      {"[SYS]\nLang = DE_at\n", "C", StringLanguage::German},
      {"[sys]\nlang=en\n", "de_DE.UTF-8", StringLanguage::English},
      {"[sys]\nlang=fr\n", "de_DE.UTF-8", StringLanguage::English},
      {"[sys]\nlang=d\n", "de_DE.UTF-8", StringLanguage::English},
      {"[sys]\nlang=\n", "de_DE.UTF-8", StringLanguage::German},
      {"[sys]\nwizard=1\n", "de_DE.UTF-8", StringLanguage::German},
      {nullptr, "en_GB.UTF-8", StringLanguage::English},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.content ? c.content : "(none)") << c.locale);
    // Clears the previous row's file, so that the nullptr row really finds none.
    std::remove(config.c_str());
    if (c.content != nullptr) testing::WriteWholeFile(config, c.content);
    setenv("LANG", c.locale, 1);
    EXPECT_EQ(ConfiguredStringLanguage(config), c.expected);
  }
  unsetenv("LANG");
}

}  // namespace
}  // namespace vocilex

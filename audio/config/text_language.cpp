/*
 * Decides between German and English from the configured language code, or from the desktop when
 * that code is empty, and hands the result to the string cache.
 */
#include "audio/config/text_language.h"

#include <cctype>

#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "platform/ini/ini_file.h"

namespace vocilex {

StringLanguage StringLanguageOfCode(std::string_view code) {
  // The size test comes first so both characters exist; the casts matter because std::tolower is
  // undefined for negative char values.
  const bool german = code.size() >= 2 && std::tolower(static_cast<unsigned char>(code[0])) == 'd' &&
                      std::tolower(static_cast<unsigned char>(code[1])) == 'e';
  return german ? StringLanguage::German : StringLanguage::English;
}

StringLanguage ConfiguredStringLanguage(const std::string& configPath) {
  const std::string code = ini::ReadText(configPath, "sys", "lang", "");
  return code.empty() ? DesktopStringLanguage() : StringLanguageOfCode(code);
}

StringLanguage UseConfiguredStringLanguage() {
  const StringLanguage language = ConfiguredStringLanguage(GetConfigIniPath());
  SetStringLanguage(language);
  return language;
}

}  // namespace vocilex

/*
 * Keeps message texts by number in one process-wide map, taken from the string table in the chosen
 * language. Texts must be loaded with LoadResString or LoadResStrings before GetResString can
 * return them, as that only looks in the map. Nothing here locks.
 */
#include "audio/base/string_cache.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "audio/base/text_format.h"

namespace vocilex {
namespace {

// Texts longer than this are cut when loaded.
constexpr size_t kMaxStringCharacters = 31999;

struct StringCache {
  // An empty optional records a number that was looked up without success; LoadResString asks the
  // table again for it.
  std::map<unsigned, std::optional<std::string>> texts;
  StringLanguage language = StringLanguage::English;
};

StringCache& Cache() {
  static StringCache cache;
  return cache;
}

const std::string& NotFoundText() {
  static const std::string text = kStringNotFound;
  return text;
}

}  // namespace

// Texts already cached keep their old language, because LoadResString does not reload them;
// ClearResStrings and a new load bring in the new one.
void SetStringLanguage(StringLanguage language) { Cache().language = language; }

StringLanguage GetStringLanguage() { return Cache().language; }

StringLanguage DesktopStringLanguage() {
  // The first of these that is set names the message language, as gettext reads them.
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string_view language(value);
    // "de_DE.UTF-8" gives German; "fr" gives English at once, without a look at the later
    // variables.
    return language.substr(0, 2) == "de" ? StringLanguage::German : StringLanguage::English;
  }
  return StringLanguage::English;
}

bool LoadTableString(unsigned id, std::string& text) {
  const char* found = FindTableString(id, Cache().language);
  if (found == nullptr) {
    text.clear();
    return false;
  }
  text = found;
  Utf8CutCharacters(text, kMaxStringCharacters);
  return true;
}

bool LoadResString(unsigned id) {
  auto& texts = Cache().texts;
  auto cached = texts.find(id);
  if (cached != texts.end() && cached->second) return true;
  std::string text;
  if (!LoadTableString(id, text)) {
    texts[id] = std::nullopt;
    return false;
  }
  texts[id] = std::move(text);
  return true;
}

// The reference points into the map, so it must not be used after ClearResStrings.
const std::string& GetResString(unsigned id) {
  const auto& texts = Cache().texts;
  auto cached = texts.find(id);
  if (cached == texts.end() || !cached->second) return NotFoundText();
  return *cached->second;
}

std::string FillResString(unsigned id, std::initializer_list<std::string> values) {
  std::string text = GetResString(id);
  size_t from = 0;
  for (const std::string& value : values) {
    const size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    // The search goes on behind the inserted value, so a "%s" inside a value is not filled by the
    // next one.
    from = at + value.size();
  }
  return text;
}

bool LoadResStrings() {
  for (unsigned id = 100; id <= 400; ++id) LoadResString(id);
  return true;
}

void ClearResStrings() { Cache().texts.clear(); }

}  // namespace vocilex

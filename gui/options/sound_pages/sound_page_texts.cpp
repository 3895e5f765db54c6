/*
 * Supplies the sound pages' labels from a fixed English and German table, and rewrites file-dialog
 * filters from the string table into the desktop form. The language is looked up at each call, so
 * a label fetched later follows a changed setting.
 */
#include "gui/options/sound_pages/sound_page_texts.h"

#include <array>
#include <vector>

#include "audio/base/string_cache.h"

namespace vocilex {

namespace {

struct Translation {
  const char* english;
  const char* german;
};

// The order must match SoundPageText, whose value is the index into this table. A label inserted
// in only one of the two would shift the ones after it.
constexpr std::array<Translation, 12> kTexts{{
    {"Background", "Hintergrund"},
    {"Fun Sounds", "Fun Sounds"},
    {"Background 1", "Hintergrund 1"},
    {"Background 2", "Hintergrund 2"},
    {"Background 3", "Hintergrund 3"},
    {"Used:", "Verwendet:"},
    {"Available:", "Verfügbar:"},
    {"<<", "<<"},
    {"Import...", "Importieren..."},
    {"Delete", "Löschen"},
    {"New Group...", "Neue Gruppe..."},
    {"New Folder", "New Folder"},
}};

}  // namespace

const char* PageText(SoundPageText text) {
  const Translation& entry = kTexts[static_cast<size_t>(text)];
  return GetStringLanguage() == StringLanguage::German ? entry.german : entry.english;
}

// For "Sounds|*.wav||" the fields are "Sounds", "*.wav" and an empty one; the first two make
// "Sounds (*.wav)" and the third has no partner, so the loop ends.
std::string DesktopFileFilter(const std::string& tableFilter) {
  // Fields alternate between a shown name, which carries its patterns in parentheses as the
  // desktop dialog reads them, and the patterns alone.
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t bar = tableFilter.find('|'); bar != std::string::npos; bar = tableFilter.find('|', start)) {
    fields.push_back(tableFilter.substr(start, bar - start));
    start = bar + 1;
  }
  // Keeps the last field of a filter that does not end in a bar.
  if (start < tableFilter.size()) fields.push_back(tableFilter.substr(start));
  std::string filter;
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    // An empty name marks the end of the list.
    if (fields[i].empty()) break;
    if (!filter.empty()) filter += ";;";
    filter += fields[i];
    // Patterns are added only when the name has no parenthesis, so "WAV (*.wav)" does not show
    // them twice.
    if (fields[i].find('(') == std::string::npos) filter += " (" + fields[i + 1] + ")";
  }
  return filter;
}

}  // namespace vocilex

/*
 * Looks texts up by binary search in three constant arrays filled from included entry lists. The
 * search relies on ascending ids within each array; an entry out of order could be missed. The
 * pointers handed out refer to static data, so callers have nothing to free.
 */
#include "resources/strings/string_table.h"

#include <algorithm>
#include <iterator>

namespace vocilex {
namespace {

constexpr StringTableEntry kEnglish[] = {
#include "resources/strings/strings_en.inc"
};
constexpr StringTableEntry kGerman[] = {
#include "resources/strings/strings_de.inc"
};
constexpr StringTableEntry kNeutral[] = {
#include "resources/strings/strings_neutral.inc"
};

template <size_t N>
const char* Find(const StringTableEntry (&table)[N], unsigned id) {
  auto found = std::lower_bound(std::begin(table), std::end(table), id,
                                [](const StringTableEntry& entry, unsigned wanted) { return entry.id < wanted; });
  // lower_bound gives the first entry not below id: with ids 10 and 20, asking for 15 lands on 20,
  // and the equality test turns that into nullptr.
  return found != std::end(table) && found->id == id ? found->text : nullptr;
}

}  // namespace

const char* FindTableString(unsigned id, StringLanguage language) {
  switch (language) {
    // No fallback here: an id missing from this table gives nullptr even if English has it.
    case StringLanguage::Neutral: return Find(kNeutral, id);
    case StringLanguage::German:
      if (const char* text = Find(kGerman, id)) return text;
      return Find(kEnglish, id);
    case StringLanguage::English: break;
  }
  return Find(kEnglish, id);
}

const StringTableEntry* StringTableEntries(StringLanguage language, size_t* count) {
  switch (language) {
    case StringLanguage::Neutral: *count = std::size(kNeutral); return kNeutral;
    case StringLanguage::German: *count = std::size(kGerman); return kGerman;
    case StringLanguage::English: break;
  }
  *count = std::size(kEnglish);
  return kEnglish;
}

}  // namespace vocilex

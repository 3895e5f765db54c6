#pragma once
// The compiled string tables: every user-visible text by string id.

#include <cstddef>

namespace vocilex {

enum class StringLanguage {
  English,  // every program
  German,   // besides English, as config.ini chooses
  Neutral,  // the voice service's identity texts (service name, display name, description)
};

// The text of `id` in `language`; a German id without a translation falls back to English.
// nullptr when the table has no such id.
const char* FindTableString(unsigned id, StringLanguage language);

struct StringTableEntry {
  unsigned id;
  const char* text;
};

// The raw entries of one table, in ascending id order (for checks of the tables themselves).
const StringTableEntry* StringTableEntries(StringLanguage language, size_t* count);

}  // namespace vocilex

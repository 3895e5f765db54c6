#pragma once
// The process-wide cache of string-table texts. Filled once on the main thread at start
// (LoadResStrings, ids 100 to 400) and read without a lock afterwards; emptied at exit.

#include <initializer_list>
#include <string>

#include "resources/strings/string_table.h"

namespace vocilex {

// The text shown for an id that has no text.
inline constexpr const char* kStringNotFound = "!String did not found!";

// Selects the table that LoadResString reads; English unless the program asks otherwise. The
// programs select the configured language before LoadResStrings (audio/config/text_language.h).
void SetStringLanguage(StringLanguage language);
StringLanguage GetStringLanguage();
// German when the desktop's message language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) is German.
StringLanguage DesktopStringLanguage();

// Loads one id into the cache; false (the id is remembered without text) when the table lacks it.
bool LoadResString(unsigned id);
// The cached text, or kStringNotFound. Never loads by itself.
const std::string& GetResString(unsigned id);
// The cached text with its "%s" places filled with values, in order. The values are inserted as
// they are, never read as formats; places beyond the values stay.
std::string FillResString(unsigned id, std::initializer_list<std::string> values);
// LoadResString for every id from 100 to 400; returns true.
bool LoadResStrings();
void ClearResStrings();

// Reads the selected table directly, bypassing the cache (for ids outside 100..400, e.g. 801).
// False and an empty text when the id is missing.
bool LoadTableString(unsigned id, std::string& text);

}  // namespace vocilex

#pragma once
// The language of the texts every program shows: the GUI, the voice service (its error list)
// and the effect test server (its boxes) speak the one config.ini names. Main thread, at start.

#include <string>
#include <string_view>

#include "resources/strings/string_table.h"

namespace vocilex {

// German for a code that starts with "de" (any case), else English.
StringLanguage StringLanguageOfCode(std::string_view code);

// [sys] lang of the configuration file once it is there; before the GUI's first start has
// written it (missing or empty), the desktop's language, which that start will write.
StringLanguage ConfiguredStringLanguage(const std::string& configPath);

// Selects the configured language for the string cache (call before LoadResStrings) and
// returns it.
StringLanguage UseConfiguredStringLanguage();

}  // namespace vocilex

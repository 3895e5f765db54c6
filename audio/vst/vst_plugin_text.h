#pragma once
// Texts that plug-ins hand to the host (effect names) are plain bytes in whatever 8-bit
// encoding their author used. The rest of the system works in UTF-8, so they are converted
// on the way in.

#include <string>
#include <string_view>

namespace vocilex {

// A text that is valid UTF-8 is kept as it is; any other text is read as Windows-1252 (the
// code page plug-ins written for Western Windows use) and converted to UTF-8.
std::string PluginTextToUtf8(std::string_view text);

}  // namespace vocilex

#pragma once
// Which names found in the sound folders the pages show. A shown name goes into config.ini and
// comes back as a path, so it must survive both: names that would not are left out.

#include <string>

namespace vocilex {

// Valid UTF-8 without control characters (a line break would start a new ini key) and without
// "\\" (the stored paths' separator, which would address another file).
bool IsListableName(const std::string& name);

}  // namespace vocilex

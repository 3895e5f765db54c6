#pragma once
// Lists the names in a folder that match a wildcard mask.

#include <string>
#include <vector>

namespace vocilex {

// Appends the names in the folder that match the mask ("*.wav"; letters match in either case,
// as the stored names come from a case-blind file system), in the order the file system gives
// them, folders included, "." and ".." left out; withPath prefixes the folder and a "/".
// Returns the number of strings the list then holds (it is not emptied first), 0 when nothing
// matches (or the folder cannot be read), or -1 when the folder and the mask together are
// longer than a path may be.
int ListFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list, bool withPath);

}  // namespace vocilex

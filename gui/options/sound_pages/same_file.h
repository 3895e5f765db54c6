#pragma once
// Whether an import would only copy a data folder's own file onto itself.

#include <string>

namespace vocilex {

// True when both paths name one existing file (also through links or another spelling of the
// path); names that differ only in case are different files.
bool IsSameFile(const std::string& first, const std::string& second);

}  // namespace vocilex

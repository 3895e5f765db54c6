#pragma once
// The last file-operation error: one process-wide text that the GUI's import and delete
// operations leave behind on failure and their callers show. Any thread.

#include <string>

namespace vocilex {

void SetLastErrorText(const std::string& text);
std::string GetLastErrorText();

}  // namespace vocilex

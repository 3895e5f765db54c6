#pragma once
// Names of fun-sound groups: each group is a folder below emoticsounds/, and the ini files store
// a sound's group path with "\\" between folders.

#include <string>

namespace vocilex {

// True for a name that makes exactly one new folder: not empty, not "." or "..", without "/",
// "\\" or control characters.
bool IsAcceptableGroupName(const std::string& name);

}  // namespace vocilex

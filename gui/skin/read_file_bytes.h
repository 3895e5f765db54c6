#pragma once
// Reads a whole (small) file of a skin into memory. Files above the limit are refused before
// anything is read, so a huge or endless file (a device, a pipe) cannot exhaust memory.

#include <cstdint>
#include <string>
#include <vector>

namespace vocilex {

// False when the file cannot be opened, is not a regular file, is larger than maxBytes or
// cannot be read whole.
bool ReadFileBytes(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes);

}  // namespace vocilex

#pragma once
// Reads a whole (small) file of a skin into memory. Files above the limit are refused before
// anything is read, so a huge or endless file (a device, a pipe) cannot exhaust memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vocilex {

// A file's bytes. The buffer is not cleared before reading: pictures are read on every start,
// and zeroing a megabyte only to overwrite it costs as much as decoding it.
struct FileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};

// False when the file cannot be opened, is not a regular file, is larger than maxBytes or
// cannot be read whole; the cause then goes to *error as an errno value (EISDIR for a folder,
// EINVAL for another kind of file that is no regular one, such as a pipe or a device, EFBIG
// for a file above the limit).
bool ReadFileBytes(const std::string& path, uint64_t maxBytes, FileBytes& bytes, int* error = nullptr);

}  // namespace vocilex

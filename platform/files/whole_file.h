#pragma once
// Reads a whole file into memory, refusing before anything is read what is larger than the
// caller's limit or no regular file, so that a huge or endless file (a device, a pipe) cannot
// exhaust memory or make the reader wait. Every reader of whole files goes through here: sound
// files, ini files and the files of a skin.
//
// The bytes are read, not mapped: a mapping faults (SIGBUS) in whoever reads it when the file
// shrinks on disk, and sound files are decoded on the audio thread. Once read, a file changed or
// truncated later no longer matters to its reader.

#include <sys/stat.h>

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
  struct stat opened {};  // of the file before it was read
  struct stat status {};  // of the file once it was read (a writer in place leaves it newer)
};

// False when the file cannot be opened, is not a regular file, is larger than maxBytes or
// cannot be read whole; the cause then goes to *error as an errno value: that of the failing
// call (ENOENT for a missing file), EISDIR for a folder, EINVAL for another kind of file that is
// no regular one (a pipe, a device), EFBIG for a file above the limit, ENOMEM when its buffer
// cannot be had, EIO for a file that shrank while it was read. bytes is left as it was.
bool ReadFileBytes(const std::string& path, uint64_t maxBytes, FileBytes& bytes, int* error = nullptr);

}  // namespace vocilex

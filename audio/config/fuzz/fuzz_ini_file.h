#pragma once
// The fuzz input as a file on disk, where the loaders read it through their own file reader.
// Each input file is created once per process, in a folder of its own on a memory file system
// where there is one, and kept open: every input is written over it in place, so a run costs
// one write and no open, create or remove.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace vocilex::fuzz {

class InputFolder {
 public:
  static const std::string& Path() {
    static const InputFolder folder;
    return folder.path_;
  }

 private:
  InputFolder()
      : path_(std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/vocilex-ini-fuzz.XXXXXX") {
    if (::mkdtemp(path_.data()) == nullptr) std::abort();
  }
  ~InputFolder() { ::rmdir(path_.c_str()); }

  std::string path_;
};

// Meant as a function-local static: the file goes when the process exits.
class InputFile {
 public:
  explicit InputFile(const char* name) : path_(InputFolder::Path() + "/" + name) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) std::abort();
  }
  ~InputFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The file now holds exactly the input; returns its path.
  const std::string& Write(const uint8_t* data, size_t size) {
    if (size > 0 && ::pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) std::abort();
    return path_;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// A file of that name in the same folder that never exists.
inline std::string MissingFile(const char* name) { return InputFolder::Path() + "/missing-" + name; }

}  // namespace vocilex::fuzz

// A run allocates and frees a document of every input: with the sanitizer's default quarantine
// (256 MB) nearly every allocation lands on fresh pages. 16 MB still holds many runs' worth of
// freed blocks, enough for a use after free within a run to be caught. Options given in
// ASAN_OPTIONS still win. Included by one source file of each fuzz target.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

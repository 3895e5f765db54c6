#pragma once
// The fuzz input as a file on disk, where the loaders read it: one file per process in a
// folder of its own, rewritten for every input.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vocilex::fuzz {

inline std::string WriteInputFile(const char* name, const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    char pattern[] = "/tmp/vocilex-ini-fuzz.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern);
  }();
  const std::string path = folder + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return path;
}

// A file of that name that does not exist, in the same folder.
inline std::string MissingFile(const char* name) {
  const std::string path = WriteInputFile(name, nullptr, 0);
  std::remove(path.c_str());
  return path;
}

}  // namespace vocilex::fuzz

#pragma once
// A file opened read-only and mapped whole into memory. The view stays valid until Close.
// One owner uses it; no lock.

#include <cstdint>
#include <string>

namespace vocilex {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { Close(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the whole file; every failure is logged and leaves the object closed. Empty files
  // and files of 4 GiB or more cannot be mapped.
  bool Open(const std::string& path);
  void Close();

  const uint8_t* View() const { return view_; }
  uint32_t Size() const { return size_; }
  const std::string& Path() const { return path_; }
  bool IsOpen() const { return view_ != nullptr; }

 private:
  int file_ = -1;
  const uint8_t* view_ = nullptr;
  uint32_t size_ = 0;
  std::string path_;
};

}  // namespace vocilex

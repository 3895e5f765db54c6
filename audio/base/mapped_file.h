#pragma once
// A file opened read-only and held whole in memory. The view stays valid until Close.
// One owner uses it; no lock.
//
// The bytes are read in at Open rather than mapped: a mapping faults (SIGBUS) in whoever reads
// it when the file shrinks on disk, and the decoders read on the audio thread. Read once, a file
// changed or truncated later no longer matters to the sound that plays it, and the audio thread
// never waits for the disk.

#include <cstdint>
#include <memory>
#include <string>

namespace vocilex {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { Close(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Reads the whole file; every failure is logged and leaves the object closed. Empty files,
  // files of 4 GiB or more and files that shrink while they are read cannot be opened.
  bool Open(const std::string& path);
  void Close();

  const uint8_t* View() const { return view_; }
  uint32_t Size() const { return size_; }
  const std::string& Path() const { return path_; }
  bool IsOpen() const { return view_ != nullptr; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  const uint8_t* view_ = nullptr;
  uint32_t size_ = 0;
  std::string path_;
};

}  // namespace vocilex

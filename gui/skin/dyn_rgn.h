#pragma once
// A window shape of a skin, loaded from a region data file. GUI thread only.

#include <QRegion>
#include <cstdint>
#include <string>

namespace vocilex {

class CDynRgn {
 public:
  // Builds the region from region-data bytes with the scale on each axis and replaces the held
  // one; refused data leaves the held region as it was.
  bool Read(const uint8_t* data, size_t size, double xScale, double yScale);
  // Reads the file and builds the region; false, region untouched, when the file cannot be read.
  bool LoadFromFile(const std::string& path, double xScale, double yScale);

  bool IsEmpty() const { return !held_; }
  void Clear() {
    region_ = QRegion();
    held_ = false;
  }
  const QRegion& Region() const { return region_; }

 private:
  QRegion region_;
  bool held_ = false;
};

}  // namespace vocilex

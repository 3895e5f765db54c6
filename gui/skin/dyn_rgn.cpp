#include "gui/skin/dyn_rgn.h"

#include "gui/skin/region_reader.h"
#include "platform/files/whole_file.h"

namespace vocilex {

bool CDynRgn::Read(const uint8_t* data, size_t size, double xScale, double yScale) {
  QRegion region;
  if (!DecodeRegion(data, size, xScale, yScale, region)) return false;
  region_ = std::move(region);
  held_ = true;
  return true;
}

bool CDynRgn::LoadFromFile(const std::string& path, double xScale, double yScale) {
  FileBytes bytes;
  // The largest file a region may use; anything after its rectangles is ignored anyway.
  if (!ReadFileBytes(path, RegionDataBytes(kMaxRegionRectangles) + (1 << 20), bytes)) return false;
  return Read(bytes.data.get(), bytes.size, xScale, yScale);
}

}  // namespace vocilex

#include "gui/skin/region_reader.h"

#include <QRegion>
#include <cmath>
#include <vector>

#include "audio/base/byte_order.h"

namespace vocilex {
namespace {

// A scaled coordinate, held to the range QRect can represent.
int Scale(int32_t value, double scale) {
  const double scaled = std::floor(static_cast<double>(value) * scale + 0.5);
  constexpr double kLimit = 1 << 29;
  if (!(scaled > -kLimit)) return static_cast<int>(-kLimit);
  if (!(scaled < kLimit)) return static_cast<int>(kLimit);
  return static_cast<int>(scaled);
}

// The union of the rectangles, joined pairwise so that many rectangles stay fast. (Handing the
// list to QRegion directly would require it to be sorted into bands, which a file need not be.)
QRegion UniteAll(std::vector<QRect> rectangles) {
  std::vector<QRegion> parts(rectangles.begin(), rectangles.end());
  while (parts.size() > 1) {
    std::vector<QRegion> joined;
    joined.reserve((parts.size() + 1) / 2);
    for (size_t i = 0; i + 1 < parts.size(); i += 2) joined.push_back(parts[i].united(parts[i + 1]));
    if (parts.size() % 2 != 0) joined.push_back(parts.back());
    parts.swap(joined);
  }
  return parts.empty() ? QRegion() : parts.front();
}

}  // namespace

bool DecodeRegion(const uint8_t* data, size_t size, double xScale, double yScale, QRegion& region) {
  if (data == nullptr || size < 32) return false;
  if (ReadLeI32(data) != 32 || ReadLeI32(data + 4) != 1) return false;
  const uint32_t count = static_cast<uint32_t>(ReadLeI32(data + 8));
  if (count > kMaxRegionRectangles || RegionDataBytes(count) > size) return false;

  std::vector<QRect> rectangles;
  rectangles.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = data + 32 + 16 * static_cast<size_t>(i);
    const int left = Scale(ReadLeI32(r), xScale), top = Scale(ReadLeI32(r + 4), yScale);
    const int right = Scale(ReadLeI32(r + 8), xScale), bottom = Scale(ReadLeI32(r + 12), yScale);
    if (right > left && bottom > top) rectangles.emplace_back(left, top, right - left, bottom - top);
  }
  region = UniteAll(std::move(rectangles));
  return true;
}

}  // namespace vocilex

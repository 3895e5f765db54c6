#pragma once
// Decodes a region data file: the rectangle list that describes a window's shape, as the
// classic region-data query writes it (little-endian):
//   0 header size (32), 4 type (1 = rectangles), 8 rectangle count n, 12 buffer size,
//   16 bounding rectangle, 32 n rectangles of left, top, right, bottom (signed 32-bit each).
// Only the first (n + 2) x 16 bytes are used. The bytes are untrusted skin data.

#include <cstddef>
#include <cstdint>

class QRegion;

namespace vocilex {

// Far more rectangles than any window shape needs (a 4000-pixel-high shape needs one or two a row).
inline constexpr uint32_t kMaxRegionRectangles = 65536;

// Bytes a file with that rectangle count needs, (n + 2) x 16.
inline constexpr uint64_t RegionDataBytes(uint64_t rectangles) { return (rectangles + 2) * 16; }

// Builds the region, each coordinate multiplied by its scale; false (region untouched) for a
// header size other than 32, a type other than 1, a count above kMaxRegionRectangles or a file
// too short for its count. Empty rectangles are skipped.
bool DecodeRegion(const uint8_t* data, size_t size, double xScale, double yScale, QRegion& region);

}  // namespace vocilex

/*
 * Tests region decoding with files built byte by byte in memory: shapes and scaling, refused
 * headers and lengths, and a round trip through the encoder. The refusal cases go through CDynRgn
 * rather than the bare decoder, to show that a shape already held outlives a bad file.
 */
#include "gui/skin/region_reader.h"

#include <gtest/gtest.h>

#include <QRegion>
#include <vector>

#include "gui/skin/dyn_rgn.h"
#include "gui/skin/skin_file_writers.h"

namespace vocilex {
namespace {

// The count is written as given, whatever the list holds, so a file can claim more rectangles than
// it contains.
std::vector<uint8_t> RegionFile(uint32_t headerSize, uint32_t type, uint32_t count, const std::vector<QRect>& rects) {
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v) {
    // Lowest byte first: 32 becomes 32, 0, 0, 0.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(headerSize);
  put(type);
  put(count);
  // May wrap for huge counts, which does no harm: the decoder reads neither this field nor the
  // bounding rectangle after it.
  put(count * 16);
  for (int i = 0; i < 4; ++i) put(0);
  for (const QRect& r : rects) {
    put(static_cast<uint32_t>(r.left()));
    put(static_cast<uint32_t>(r.top()));
    // The file's right edge is exclusive, whereas QRect::right() is left + width - 1, so the edge
    // is computed from the width.
    put(static_cast<uint32_t>(r.left() + r.width()));
    put(static_cast<uint32_t>(r.top() + r.height()));
  }
  return out;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST(RegionReader, ThreeRectanglesInEightyBytesWithScaleAndUnsortedOrder) {
  // 32 header bytes and 3 x 16 make 80. The first rectangle lies lowest and the other two overlap,
  // so the list is not in band order.
  const std::vector<QRect> rects{{10, 20, 5, 5}, {0, 0, 4, 2}, {2, 1, 4, 2}};
  const std::vector<uint8_t> file = RegionFile(32, 1, 3, rects);
  ASSERT_EQ(file.size(), 80u);
  QRegion region;
  ASSERT_TRUE(DecodeRegion(file.data(), file.size(), 1.0, 1.0, region));
  EXPECT_TRUE(region.contains(QPoint(12, 22)));
  EXPECT_TRUE(region.contains(QPoint(5, 2)));
  EXPECT_FALSE(region.contains(QPoint(8, 8)));
  QRegion scaled;
  // The first rectangle becomes 20 to 30 across and 10 to 13 down, as its bottom edge 12.5 rounds
  // up.
  ASSERT_TRUE(DecodeRegion(file.data(), file.size(), 2.0, 0.5, scaled));
  EXPECT_TRUE(scaled.contains(QPoint(24, 11)));
  EXPECT_FALSE(scaled.contains(QPoint(12, 22)));
}

TEST(RegionReader, RefusesBadHeadersAndShortFiles) {
  struct Bad {
    const char* name;
    std::vector<uint8_t> file;
  };
  const std::vector<QRect> two{{0, 0, 1, 1}, {1, 1, 1, 1}};
  // Two rectangles make 64 bytes, while a count of 3 needs 80. For 0xFFFFFFFF, (n + 2) x 16 would
  // wrap to 16 in 32 bits and seem to fit.
  const Bad cases[] = {
      {"header size 40", RegionFile(40, 1, 2, two)},
      {"type 2", RegionFile(32, 2, 2, two)},
      {"count beyond the data", RegionFile(32, 1, 3, two)},
      {"count that overflows 32 bits", RegionFile(32, 1, 0xFFFFFFFF, two)},
      {"count above the cap", RegionFile(32, 1, kMaxRegionRectangles + 1, two)},
      {"cut short after the header", Cut(RegionFile(32, 1, 2, two), 32)},
      {"shorter than a header", {32, 0, 0, 0, 1}},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    CDynRgn region;
    const std::vector<uint8_t> good = RegionFile(32, 1, 2, two);
    // Loads a good shape first, so there is something a refused read could destroy; (1, 1) belongs
    // to its second rectangle.
    ASSERT_TRUE(region.Read(good.data(), good.size(), 1, 1));
    EXPECT_FALSE(region.Read(c.file.data(), c.file.size(), 1, 1));
    EXPECT_TRUE(region.Region().contains(QPoint(1, 1))) << "a refused file keeps the held shape";
  }
}

TEST(RegionReader, WriterRoundTrip) {
  const QRegion shape = QRegion(0, 0, 30, 20, QRegion::Ellipse);
  const std::vector<uint8_t> file = EncodeRegion(shape);
  QRegion read;
  ASSERT_TRUE(DecodeRegion(file.data(), file.size(), 1, 1, read));
  EXPECT_EQ(read, shape);
}

}  // namespace
}  // namespace vocilex

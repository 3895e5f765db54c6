#include "gui/skin/bmp_reader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <vector>

#include "gui/skin/dyn_bitmap.h"
#include "gui/skin/skin_file_writers.h"

namespace vocilex {
namespace {

// A BMP file: header fields, a colour table (or masks), and rows given bottom-up.
struct BmpSpec {
  int32_t width = 2;
  int32_t height = 2;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  std::vector<uint32_t> table;             // BGRX entries, or the three masks
  std::vector<std::vector<uint8_t>> rows;  // unpadded, bottom row first
  uint32_t pixelOffsetField = 0;           // 0: right after the table
};

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> Build(const BmpSpec& s) {
  std::vector<uint8_t> out{'B', 'M'};
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, s.pixelOffsetField ? s.pixelOffsetField : 54 + 4 * static_cast<uint32_t>(s.table.size()), 4);
  Put(out, 40, 4);
  Put(out, static_cast<uint32_t>(s.width), 4);
  Put(out, static_cast<uint32_t>(s.height), 4);
  Put(out, 1, 2);
  Put(out, s.bitCount, 2);
  Put(out, s.compression, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, s.coloursUsed, 4);
  Put(out, 0, 4);
  for (uint32_t entry : s.table) Put(out, entry, 4);
  for (const auto& row : s.rows) {
    out.insert(out.end(), row.begin(), row.end());
    for (size_t pad = row.size(); pad % 4 != 0; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<uint32_t> GreyTable(int count) {
  std::vector<uint32_t> table;
  for (int i = 0; i < count; ++i) table.push_back(0x00102030u + static_cast<uint32_t>(i) * 0x010101u);
  return table;
}

struct Decoded {
  const char* name;
  BmpSpec spec;
  QRgb topLeft, topRight, bottomLeft;
};

TEST(BmpReader, DecodesEveryDepthBottomUp) {
  const Decoded cases[] = {
      {"1 bit",
       {2, 2, 1, 0, 0, {0x000000FF, 0x0000FF00}, {{0x40}, {0x80}}},
       qRgb(0, 255, 0),
       qRgb(0, 0, 255),
       qRgb(0, 0, 255)},
      {"4 bits, colours used",
       {2, 2, 4, 0, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}, {{0x01}, {0x20}}},
       qRgb(0, 0, 255),
       qRgb(255, 0, 0),
       qRgb(255, 0, 0)},
      {"8 bits, 256 colours",
       {2, 2, 8, 0, 0, GreyTable(256), {{1, 2}, {3, 4}}},
       qRgb(0x13, 0x23, 0x33),
       qRgb(0x14, 0x24, 0x34),
       qRgb(0x11, 0x21, 0x31)},
      {"16 bits 5-5-5",
       {2, 2, 16, 0, 0, {}, {{0x00, 0x7C, 0x1F, 0x00}, {0xE0, 0x03, 0x00, 0x00}}},
       qRgb(0, 255, 0),
       qRgb(0, 0, 0),
       qRgb(255, 0, 0)},
      {"16 bits 5-6-5 fields",
       {2, 2, 16, 3, 0, {0xF800, 0x07E0, 0x001F}, {{0x1F, 0x00, 0x00, 0x00}, {0x00, 0xF8, 0xE0, 0x07}}},
       qRgb(255, 0, 0),
       qRgb(0, 255, 0),
       qRgb(0, 0, 255)},
      {"24 bits",
       {2, 2, 24, 0, 0, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
       qRgb(9, 8, 7),
       qRgb(12, 11, 10),
       qRgb(3, 2, 1)},
      {"32 bits", {1, 2, 32, 0, 0, {}, {{1, 2, 3, 0}, {4, 5, 6, 0}}}, qRgb(6, 5, 4), qRgb(6, 5, 4), qRgb(3, 2, 1)},
      {"32 bits fields",
       {1, 1, 32, 3, 0, {0x000000FF, 0x0000FF00, 0x00FF0000}, {{10, 20, 30, 0}}},
       qRgb(10, 20, 30),
       qRgb(10, 20, 30),
       qRgb(10, 20, 30)},
      {"pixel offset field ignored",
       {1, 1, 24, 0, 0, {}, {{1, 2, 3}}, 999},
       qRgb(3, 2, 1),
       qRgb(3, 2, 1),
       qRgb(3, 2, 1)},
  };
  for (const Decoded& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = Build(c.spec);
    QImage image;
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image));
    ASSERT_EQ(image.size(), QSize(c.spec.width, c.spec.height));
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, c.topLeft & 0xFFFFFF);
    EXPECT_EQ(image.pixel(image.width() - 1, 0) & 0xFFFFFF, c.topRight & 0xFFFFFF);
    EXPECT_EQ(image.pixel(0, image.height() - 1) & 0xFFFFFF, c.bottomLeft & 0xFFFFFF);
  }
}

TEST(BmpReader, RefusesBadFiles) {
  const BmpSpec good{2, 2, 24, 0, 0, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}};
  struct Bad {
    const char* name;
    BmpSpec spec;
  };
  auto with = [&](auto change) {
    BmpSpec s = good;
    change(s);
    return s;
  };
  const Bad cases[] = {
      {"width 0", with([](BmpSpec& s) { s.width = 0; })},
      {"negative width", with([](BmpSpec& s) { s.width = -2; })},
      {"negative height (top-down)", with([](BmpSpec& s) { s.height = -2; })},
      {"bit count 2", with([](BmpSpec& s) { s.bitCount = 2; })},
      {"bit count 0", with([](BmpSpec& s) { s.bitCount = 0; })},
      {"run-length compression", with([](BmpSpec& s) { s.compression = 1; })},
      {"bit fields on 24 bits", with([](BmpSpec& s) { s.compression = 3; })},
      {"rows missing", with([](BmpSpec& s) { s.rows.pop_back(); })},
      {"size beyond the file (64-bit product)", with([](BmpSpec& s) {
         s.width = 16384;
         s.height = 16384;
         s.bitCount = 32;
       })},
      {"colour table longer than 2^bpp", {1, 1, 1, 0, 3, GreyTable(3), {{0}}}},
      {"colour table beyond the file", {1, 1, 8, 0, 200, GreyTable(4), {{0}}}},
      {"side above the limit", with([](BmpSpec& s) { s.width = 0x7FFFFFFF; })},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = Build(c.spec);
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_FALSE(DecodeBmp(file.data(), file.size(), image));
    EXPECT_EQ(image.size(), QSize(1, 1)) << "the previous picture stays";
  }
  std::vector<uint8_t> notBmp = Build(good);
  notBmp[0] = 'X';
  QImage image;
  EXPECT_FALSE(DecodeBmp(notBmp.data(), notBmp.size(), image));
  EXPECT_FALSE(DecodeBmp(notBmp.data(), 13, image));
}

TEST(BmpReader, WriterOutputReadsBackAndDrawsUnscaled) {
  QImage source(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) source.setPixel(x, y, qRgb(x * 40, y * 80, 7));
  const std::vector<uint8_t> file = EncodeBmp24(source);
  CDynBitmap bitmap;
  ASSERT_TRUE(bitmap.Read(file.data(), file.size()));
  EXPECT_EQ(bitmap.Image(), source);
  EXPECT_FALSE(bitmap.Read(file.data(), 20));
  EXPECT_EQ(bitmap.GetWidth(), 5) << "a refused file keeps the picture";
  EXPECT_FALSE(bitmap.LoadFromFile("/nonexistent/picture.bmp"));
  EXPECT_TRUE(bitmap.IsEmpty()) << "LoadFromFile drops the picture first";
}

}  // namespace
}  // namespace vocilex

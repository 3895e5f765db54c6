/*
 * Builds BMP files as byte vectors and checks that DecodeBmp either draws them or refuses them
 * with a reason. For the info-header forms, a BmpSpec goes through Build, which serialises it, and
 * the decoded QImage is compared with known colours or a reference picture; core-header and
 * run-length files get their bytes from small helpers or the shared form encoder. Damaged files
 * start from a sound layout with one thing changed, so a refusal points at that change. Several
 * tests also compare BmpImageSize with the decoder's verdict, and the last one goes through
 * EncodeBmp24 and CDynBitmap.
 */
#include "gui/skin/bmp_reader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "gui/skin/dyn_bitmap.h"
#include "gui/skin/skin_file_writers.h"
#include "gui/skin/testing/bmp_forms.h"

namespace vocilex {
namespace {

// A BMP file: header fields, masks, a colour table, and rows given bottom-up.
struct BmpSpec {
  int32_t width = 2;
  // Written as it stands unless topDown is set, which negates it. A case can therefore store a
  // negative height directly, while a topDown spec keeps a positive one here.
  int32_t height = 2;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  // Goes into the header only. Build writes `table` whole whatever this says, so a case can make
  // the count and the table disagree; the tests use 0 for a full table of 2^bitCount entries.
  uint32_t coloursUsed = 0;
  std::vector<uint32_t> table = {};                         // BGRX entries
  std::vector<std::vector<uint8_t>> rows = {};              // unpadded, bottom row first
  std::vector<uint32_t> masks = {};                         // red, green, blue (bit fields)
  uint32_t headerBytes = 40;                                // 108 and 124 hold the masks inside the header
  bool topDown = false;                                     // rows stored top row first, with a negative height
  uint32_t gapBytes = 0;                                    // between the colour table and the pixels
  std::optional<uint32_t> pixelOffsetField = std::nullopt;  // default: where the pixels are
};

// Appends the low `bytes` bytes of the value, lowest first, the byte order of BMP fields: 24 in
// two bytes becomes 18 00.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Collects everything between the file header and the pixels first, because the pixel offset in
// the file header depends on its length. Nothing is validated, so that bad specs come out as bad
// files.
std::vector<uint8_t> Build(const BmpSpec& s) {
  std::vector<uint8_t> header;
  Put(header, s.headerBytes, 4);
  Put(header, static_cast<uint32_t>(s.width), 4);
  // The negation needs a height other than INT32_MIN, which has no positive counterpart; the case
  // with that value leaves topDown off and stores it unchanged.
  Put(header, static_cast<uint32_t>(s.topDown ? -s.height : s.height), 4);
  Put(header, 1, 2);
  Put(header, s.bitCount, 2);
  Put(header, s.compression, 4);
  Put(header, 0, 4);
  Put(header, 2835, 4);
  Put(header, 2835, 4);
  Put(header, s.coloursUsed, 4);
  Put(header, 0, 4);
  // In the longer headers the masks have fixed places at bytes 40 to 51, so missing ones are
  // written as zeros to keep the later fields in position. After a 40-byte header they are
  // separate data, and only those given are written. The resize needs a header of at least 60
  // bytes, or it would cut off the fields just put there.
  if (s.headerBytes > 40) {
    for (size_t i = 0; i < 3; ++i) Put(header, i < s.masks.size() ? s.masks[i] : 0, 4);
    Put(header, s.bitCount == 32 ? 0xFF000000u : 0u, 4);  // alpha mask
    Put(header, 0x73524742, 4);                           // colour space "sRGB"
    header.resize(s.headerBytes, 0);
  } else {
    for (uint32_t mask : s.masks) Put(header, mask, 4);
  }
  // An entry 0x00RRGGBB stored lowest byte first gives blue, green, red, unused. It therefore has
  // the layout of a QRgb without alpha: 0x00FF0000 is red.
  for (uint32_t entry : s.table) Put(header, entry, 4);
  // The filler is not zero, so a decoder that took its pixels from the gap would show wrong
  // colours instead of plausible black.
  header.resize(header.size() + s.gapBytes, 0xEE);
  std::vector<uint8_t> out{'B', 'M'};
  // The file-size field stays 0, so each file from here that decodes also shows that the decoder
  // does not depend on it.
  Put(out, 0, 4);
  Put(out, 0, 4);
  // Without an override the offset is the real one: 14 + 40 = 54 for a 24-bit file with no table,
  // masks or gap.
  Put(out, s.pixelOffsetField.value_or(14 + static_cast<uint32_t>(header.size())), 4);
  out.insert(out.end(), header.begin(), header.end());
  for (size_t i = 0; i < s.rows.size(); ++i) {
    // Specs list rows bottom first in both cases. Reading them backwards for a top-down file keeps
    // the picture the same, so one expected image serves both orders.
    const auto& row = s.rows[s.topDown ? s.rows.size() - 1 - i : i];
    out.insert(out.end(), row.begin(), row.end());
    // Rows are padded to a multiple of 4 bytes: two 24-bit pixels take 6 bytes and get 2 zeros.
    for (size_t pad = row.size(); pad % 4 != 0; ++pad) out.push_back(0);
  }
  return out;
}

// Red, green and blue differ by 0x10 in each low entry, so swapped components show up: entry 3 is
// 0x132333. From entry 208 on, blue carries into green, so components should not be worked out
// separately there.
std::vector<uint32_t> GreyTable(int count) {
  std::vector<uint32_t> table;
  for (int i = 0; i < count; ++i) table.push_back(0x00102030u + static_cast<uint32_t>(i) * 0x010101u);
  return table;
}

// A spec and the colours expected at three corners. They tell a vertical or horizontal flip from a
// correct picture; in a picture one pixel wide, the two top corners are the same pixel.
struct Decoded {
  const char* name;
  BmpSpec spec;
  QRgb topLeft, topRight, bottomLeft;
};

TEST(BmpReader, DecodesEveryDepthBottomUp) {
  // The first row of each spec is the bottom of the picture. In the 1-bit case the top row is
  // 0x80, bits 1 then 0, so the top left takes entry 1 (green) and the top right entry 0 (blue);
  // the bottom row 0x40 starts with bit 0, blue. The 108-byte case leaves its mask fields at zero,
  // which must not matter without bit fields.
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
      {"8 bits, its colour table after a 108-byte header",
       {2, 2, 8, 0, 0, GreyTable(256), {{1, 2}, {3, 4}}, {}, 108},
       qRgb(0x13, 0x23, 0x33),
       qRgb(0x14, 0x24, 0x34),
       qRgb(0x11, 0x21, 0x31)},
      {"16 bits 5-5-5",
       {2, 2, 16, 0, 0, {}, {{0x00, 0x7C, 0x1F, 0x00}, {0xE0, 0x03, 0x00, 0x00}}},
       qRgb(0, 255, 0),
       qRgb(0, 0, 0),
       qRgb(255, 0, 0)},
      {"16 bits 5-6-5 fields",
       {2, 2, 16, 3, 0, {}, {{0x1F, 0x00, 0x00, 0x00}, {0x00, 0xF8, 0xE0, 0x07}}, {0xF800, 0x07E0, 0x001F}},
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
       {1, 1, 32, 3, 0, {}, {{10, 20, 30, 0}}, {0x000000FF, 0x0000FF00, 0x00FF0000}},
       qRgb(10, 20, 30),
       qRgb(10, 20, 30),
       qRgb(10, 20, 30)},
  };
  for (const Decoded& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = Build(c.spec);
    QImage image;
    // Asserted, since the pixel reads below need a decoded image of the right size.
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image));
    ASSERT_EQ(image.size(), QSize(c.spec.width, c.spec.height));
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, c.topLeft & 0xFFFFFF);
    EXPECT_EQ(image.pixel(image.width() - 1, 0) & 0xFFFFFF, c.topRight & 0xFFFFFF);
    EXPECT_EQ(image.pixel(0, image.height() - 1) & 0xFFFFFF, c.bottomLeft & 0xFFFFFF);
  }
}

// A 5 x 3 picture of distinct colours, and its rows as a BMP stores them at 24 and 32 bits.
QImage Reference() {
  // Red depends on x alone and green on y alone, so a mirrored or shifted picture cannot match.
  // The largest components are 163, 187 and 67, so none wraps, and a width of 5 makes 24-bit rows
  // 15 bytes long, which forces padding.
  QImage image(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgb(40 * x + 3, 90 * y + 7, 11 * (x + y) + 1));
  return image;
}

// Walks from the last line up to give Build its bottom-first order. The fourth byte of a 32-bit
// pixel is 0xFF, not 0, so the comparison also covers a filled alpha byte being dropped.
std::vector<std::vector<uint8_t>> RowsOf(const QImage& image, int bytesPerPixel) {
  std::vector<std::vector<uint8_t>> rows;
  for (int y = image.height() - 1; y >= 0; --y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      row.insert(row.end(),
                 {static_cast<uint8_t>(qBlue(p)), static_cast<uint8_t>(qGreen(p)), static_cast<uint8_t>(qRed(p))});
      if (bytesPerPixel == 4) row.push_back(0xFF);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(BmpReader, HeaderFormsOfImageProgramsReadPixelForPixel) {
  const QImage reference = Reference();
  for (uint32_t headerBytes : {40u, 108u, 124u}) {
    for (bool topDown : {false, true}) {
      for (uint16_t bits : {uint16_t{24}, uint16_t{32}}) {
        SCOPED_TRACE(::testing::Message()
                     << headerBytes << "-byte header, " << (topDown ? "top-down, " : "bottom-up, ") << bits << " bits");
        BmpSpec spec{5, 3, bits};
        spec.rows = RowsOf(reference, bits / 8);
        spec.headerBytes = headerBytes;
        spec.topDown = topDown;
        // Image programs write 32-bit pixels with their masks; the classic header goes without.
        if (bits == 32 && headerBytes > 40) {
          spec.compression = 3;
          spec.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
        }
        const std::vector<uint8_t> file = Build(spec);
        QImage image;
        ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image));
        EXPECT_EQ(image, reference);
        // Top-down files store the height as -3, yet the size must still come back as 5 x 3.
        EXPECT_EQ(BmpImageSize(file.data(), file.size()), QSize(5, 3));
      }
    }
  }

  // What the pixel-data offset and the masks of the longer headers decide.
  struct Case {
    const char* name;
    BmpSpec spec;
  };
  // Starts each case from the 24-bit reference file and applies one change, so a case states only
  // what differs.
  auto with = [&](auto change) {
    BmpSpec spec{5, 3, 24};
    spec.rows = RowsOf(reference, 3);
    change(spec);
    return spec;
  };
  // The unchanged file has its pixels at byte 54 and is 54 + 3 * 16 = 102 bytes long. An offset of
  // 20 thus falls inside the info header and 999 past the end, and both must fall back to byte 54;
  // the 6-byte gap moves the pixels to 60, where the offset has to be followed.
  const Case cases[] = {
      {"pixels after a gap, where the offset field points", with([](BmpSpec& s) { s.gapBytes = 6; })},
      {"offset field inside the headers: pixels right after them", with([](BmpSpec& s) { s.pixelOffsetField = 20; })},
      {"offset field beyond the file: pixels right after the headers",
       with([](BmpSpec& s) { s.pixelOffsetField = 999; })},
      {"32 bits, blue-green-red masks in a 124-byte header", with([&](BmpSpec& s) {
         s.bitCount = 32;
         s.compression = 3;
         s.headerBytes = 124;
         s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
         // RowsOf gives blue, green, red, alpha, while these masks put red in the lowest byte.
         // Swapping bytes 0 and 2 of each pixel makes the data agree with the masks, so the
         // expected picture stays the same.
         s.rows = RowsOf(reference, 4);
         for (auto& row : s.rows)
           for (size_t i = 0; i < row.size(); i += 4) std::swap(row[i], row[i + 2]);
       })},
      {"16 bits 5-6-5 in a 108-byte header", with([&](BmpSpec& s) {
         s.bitCount = 16;
         s.compression = 3;
         s.headerBytes = 108;
         s.masks = {0xF800, 0x07E0, 0x001F};
         // The 24-bit rows from `with` have to go first, or the 16-bit rows would be added behind
         // them.
         s.rows.clear();
         for (int y = 2; y >= 0; --y) {
           std::vector<uint8_t> row;
           for (int x = 0; x < 5; ++x) {
             const QRgb p = reference.pixel(x, y);
             // Packs the top bits of each component into one 16-bit value. Pixel (1, 0) is 43, 7,
             // 12, which gives 5, 1, 1 and so 0x2821, stored as 21 28.
             const uint32_t v = ((qRed(p) >> 3) << 11) | ((qGreen(p) >> 2) << 5) | (qBlue(p) >> 3);
             row.insert(row.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
           }
           s.rows.push_back(row);
         }
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = Build(c.spec);
    QImage image;
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image));
    ASSERT_EQ(image.size(), reference.size());
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        const QRgb want = reference.pixel(x, y), got = image.pixel(x, y);
        // 5-6-5 keeps the top bits of each component, scaled back to 0..255.
        const int tolerance = c.spec.bitCount == 16 ? 8 : 0;
        // Cutting a component to 5 bits loses up to 7, and scaling back can land up to 7 above the
        // original (248 becomes 255), so a tolerance of 8 covers both. The other cases must match
        // exactly.
        EXPECT_NEAR(qRed(got), qRed(want), tolerance) << x << ", " << y;
        EXPECT_NEAR(qGreen(got), qGreen(want), tolerance) << x << ", " << y;
        EXPECT_NEAR(qBlue(got), qBlue(want), tolerance) << x << ", " << y;
      }
    }
  }
}

TEST(BmpReader, RefusesBadFiles) {
  // Must itself be a file the decoder accepts; otherwise the cases derived from it would be
  // refused for a reason other than the one they name.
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
  // Some values sit just past a rule: -16385 is one beyond kMaxBmpSide, INT32_MIN cannot be
  // negated in 32 bits, and three colours are one more than 1 bit can index. The table of 200
  // entries would need 800 bytes where the file holds 16 and one padded row.
  const Bad cases[] = {
      {"width 0", with([](BmpSpec& s) { s.width = 0; })},
      {"negative width", with([](BmpSpec& s) { s.width = -2; })},
      {"height of the lowest 32-bit value", with([](BmpSpec& s) { s.height = INT32_MIN; })},
      {"top-down height above the limit", with([](BmpSpec& s) { s.height = -16385; })},
      {"bit count 2", with([](BmpSpec& s) { s.bitCount = 2; })},
      {"bit count 0", with([](BmpSpec& s) { s.bitCount = 0; })},
      {"run-length compression on 24 bits", with([](BmpSpec& s) { s.compression = 1; })},
      {"compression 4 (JPEG)", with([](BmpSpec& s) { s.compression = 4; })},
      {"bit fields on 24 bits", with([](BmpSpec& s) { s.compression = 3; })},
      {"rows missing", with([](BmpSpec& s) { s.rows.pop_back(); })},
      {"size beyond the file (64-bit product)", with([](BmpSpec& s) {
         // Both sides are exactly at the limit, so the side check lets them pass and the missing
         // pixel bytes must cause the refusal. The pixels would take 2^30 bytes, or 2^33 bits,
         // which no longer fits 32-bit arithmetic.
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
    // A picture is put in beforehand, so a decoder that cleared its output before failing would be
    // noticed.
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    std::string why;
    EXPECT_FALSE(DecodeBmp(file.data(), file.size(), image, &why));
    EXPECT_EQ(image.size(), QSize(1, 1)) << "the previous picture stays";
    EXPECT_FALSE(why.empty());
  }
  std::vector<uint8_t> notBmp = Build(good);
  notBmp[0] = 'X';
  QImage image;
  EXPECT_FALSE(DecodeBmp(notBmp.data(), notBmp.size(), image));
  // 13 bytes is one short of the file header. Both of these calls also omit `why`, so a refusal
  // has to work with nowhere to put the reason.
  EXPECT_FALSE(DecodeBmp(notBmp.data(), 13, image));
}

// A picture with what the run-length forms encode in their own ways: long runs, literal
// blocks of odd and even length, pairs, gaps of the most frequent colour in a row and whole
// rows of it, and a top of it; 37 pixels wide, so 4-bit rows end on half a byte.
QImage FormsPicture() {
  const QRgb ground = qRgb(240, 240, 230);
  QImage image(37, 11, QImage::Format_RGB32);
  image.fill(ground);
  // The colour repeats after 60 steps, while neighbouring values of i differ, so consecutive
  // pixels do not merge into a run by accident.
  auto colour = [](int i) { return qRgb(20 * (i % 12), 255 - 19 * (i % 12), 60 + 7 * (i % 5)); };
  // Row 10 is the bottom line and so comes first in bottom-up data. In row 9 the pair and the odd
  // block of 7 pixels overwrite what the line for the run left there, so those statements must
  // stay in this order. Rows 0 to 3 and 6 to 8 keep the ground colour.
  for (int x = 0; x < 37; ++x) {
    image.setPixel(x, 10, x < 20 ? colour(x) : colour(3));                   // literal, then a long run
    image.setPixel(x, 9, x >= 6 && x < 16 ? colour(1) : image.pixel(x, 9));  // a gap, a run, a gap
    if (x == 16 || x == 17) image.setPixel(x, 9, colour(x));                 // a pair
    if (x >= 23 && x < 30) image.setPixel(x, 9, colour(x * 5));              // an odd literal block
    image.setPixel(x, 5, colour(x / 3 + (x % 2)));                           // above two empty rows
    image.setPixel(x, 4, x % 2 ? colour(2) : colour(7));                     // alternating
  }
  return image;
}

TEST(BmpReader, RunLengthAndCoreHeaderFormsDrawPixelForPixel) {
  const QImage picture = FormsPicture();
  for (testing::BmpForm form : testing::kAllBmpForms) {
    SCOPED_TRACE(testing::BmpFormName(form));
    const QImage reduced = testing::ReduceForBmpForm(picture, form);
    const std::vector<uint8_t> file = testing::EncodeBmpForm(reduced, form);
    QImage image;
    std::string why;
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image, &why)) << why;
    // Compared with the reduced picture, which is what the encoder received, so no tolerance is
    // needed.
    EXPECT_EQ(image, reduced);
    EXPECT_EQ(BmpImageSize(file.data(), file.size()), picture.size());
  }
}

// An 8-bit or 4-bit run-length file of the given data, with a colour table of four colours.
std::vector<uint8_t> RunLengthFile(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& data) {
  // Compression 1 marks 8-bit run lengths and 2 marks 4-bit ones. Colours 0 to 3 are black, blue,
  // green and red. The spec has no rows, so Build ends right after the table at byte 14 + 40 + 16
  // = 70, where its offset field points and the data is then appended.
  BmpSpec spec{width, height, bits, bits == 8 ? 1u : 2u, 4, {0x00000000, 0x000000FF, 0x0000FF00, 0x00FF0000}};
  std::vector<uint8_t> file = Build(spec);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

TEST(BmpReader, RunLengthEscapes) {
  const QRgb k = qRgb(0, 0, 0), b = qRgb(0, 0, 255), g = qRgb(0, 255, 0), r = qRgb(255, 0, 0);
  struct Case {
    const char* name;
    uint16_t bits;
    std::vector<uint8_t> data;
    std::vector<QRgb> top, bottom;  // the picture is 4 x 2
  };
  // The first codes draw the bottom line. In the move case, 0 2 3 1 takes the pen from the corner
  // to column 3 of the top line, and the skipped pixels keep colour 0. In the padding case a
  // stored row has room for 8 pixels: the run of 7 shows its first 4 (2, 1, 2, 1), the single
  // pixel after it still fits, and the fifth literal pixel is dropped.
  const Case cases[] = {
      {"runs and end of line", 8, {4, 1, 0, 0, 2, 2, 2, 3, 0, 1}, {g, g, r, r}, {b, b, b, b}},
      {"literal block of three, padded", 8, {0, 3, 1, 2, 3, 0, 0, 0, 0, 1}, {k, k, k, k}, {b, g, r, k}},
      {"early end of line and of the bitmap: colour 0", 8, {1, 3, 0, 0, 1, 2, 0, 1}, {g, k, k, k}, {r, k, k, k}},
      {"move right and up", 8, {0, 2, 3, 1, 1, 1, 0, 1}, {k, k, k, b}, {k, k, k, k}},
      {"every line ended, no end mark", 8, {4, 1, 0, 0, 4, 2, 0, 0}, {g, g, g, g}, {b, b, b, b}},
      {"4 bits: alternating run, odd literal block",
       4,
       {4, 0x12, 0, 0, 0, 3, 0x32, 0x10, 0, 1},
       {r, g, b, k},
       {b, g, b, g}},
      // Image programs encode each stored row whole, with its padding to 4 bytes (4 bits:
      // 8 pixels); what falls there is not drawn.
      {"4 bits: runs into the row's padding",
       4,
       {7, 0x21, 1, 0x30, 0, 0, 0, 5, 0x12, 0x31, 0x20, 0, 0, 1},
       {b, g, r, b},
       {g, b, g, b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = RunLengthFile(4, 2, c.bits, c.data);
    QImage image;
    std::string why;
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image, &why)) << why;
    ASSERT_EQ(image.size(), QSize(4, 2));
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(image.pixel(x, 0), c.top[static_cast<size_t>(x)]) << x;
      EXPECT_EQ(image.pixel(x, 1), c.bottom[static_cast<size_t>(x)]) << x;
    }
  }
}

// Data that would draw or move past the picture, or that stops early, is a damaged file: it is
// refused with the reason, and nothing outside the file's bytes is read (each file lies in a
// buffer of its exact size, so that a sanitizer sees any read past it).
TEST(BmpReader, DamagedRunLengthsAreRefused) {
  struct Case {
    const char* name;
    uint16_t bits;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {"run past the right edge (no padding at 4 pixels)", 8, {5, 1, 0, 1}},
      {"run after a run that filled the line", 8, {4, 1, 1, 1, 0, 1}},
      {"4-bit run past the row's padding", 4, {3, 0x11, 6, 0x11, 0, 1}},
      {"literal block past the right edge", 8, {1, 1, 0, 4, 1, 2, 3, 1, 0, 1}},
      {"move past the right edge", 8, {2, 1, 0, 2, 3, 0, 0, 1}},
      {"move past the top", 8, {0, 2, 0, 2, 0, 1}},
      {"end of line past the top", 8, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"run above the top", 8, {0, 0, 0, 0, 1, 1, 0, 1}},
      {"data ends in the first line", 8, {2, 1}},
      {"data ends inside a move", 8, {0, 2, 1}},
      {"data ends inside a literal block", 8, {0, 4, 1, 2}},
      {"4-bit literal block ends early", 4, {0, 4, 0x12}},
      {"no data", 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = RunLengthFile(4, 2, c.bits, c.data);
    // A vector that has grown may own spare capacity, which would hide a read just past the data;
    // this allocation ends with the last byte.
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
    std::copy(file.begin(), file.end(), exact.get());
    QImage image(1, 1, QImage::Format_RGB32);
    std::string why;
    EXPECT_FALSE(DecodeBmp(exact.get(), file.size(), image, &why));
    EXPECT_EQ(image.size(), QSize(1, 1)) << "the previous picture stays";
    EXPECT_FALSE(why.empty());
  }
  // Run-length data is stored bottom-up only.
  BmpSpec topDown{4, 2, 8, 1, 4, GreyTable(4)};
  topDown.topDown = true;
  std::vector<uint8_t> file = Build(topDown);
  file.insert(file.end(), {0, 1});
  QImage image;
  EXPECT_FALSE(DecodeBmp(file.data(), file.size(), image));
}

// Files that no longer pass for a picture of another shape: each is refused with a reason that
// names what is wrong, and already by the header weighing (BmpImageSize) that callers use
// before any pixel is allocated.
TEST(BmpReader, UnfillableCutAndUnknownFormsAreRefusedWithTheirReason) {
  // Overwrites four bytes, lowest first, in its own copy of the file. Offset 14 is the info
  // header's size field, right after the file header.
  auto patched = [](std::vector<uint8_t> file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    return file;
  };
  auto cut = [](std::vector<uint8_t> file, size_t bytes) {
    file.resize(file.size() - bytes);
    return file;
  };
  const std::vector<uint8_t> plain = Build({2, 2, 24, 0, 0, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}});
  // 8 x 200 at 8 bits: the header counts 16 colours, but all 256 stand before the pixels.
  BmpSpec fullTable{8, 200, 8, 0, 16, GreyTable(256)};
  fullTable.rows.assign(200, std::vector<uint8_t>(8, 5));
  // The 256 entries end at byte 54 + 1024 = 1078, but the 16 counted ones at 118, which leaves 960
  // bytes between. A decoder that fell back to byte 118 when the pixels run short would take table
  // bytes for pixels and accept cuts of up to 960 bytes, the largest cut tried below.
  const std::vector<uint8_t> indexed = Build(fullTable);
  BmpSpec gap{2, 2, 24, 0, 0, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}};
  gap.gapBytes = 4;
  auto fields16 = [](std::vector<uint32_t> masks) {
    return Build({2, 1, 16, 3, 0, {}, {{0x12, 0x34, 0x56, 0x78}}, std::move(masks)});
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
  };
  const Case cases[] = {
      {"run-length end mark alone for 2000 x 2000", RunLengthFile(2000, 2000, 8, {0, 1}), "ends at line 1 of 2000"},
      {"4-bit end mark alone for 3000 x 1000", RunLengthFile(3000, 1000, 4, {0, 1}), "ends at line 1 of 1000"},
      {"run-length end mark below the top line", RunLengthFile(4, 3, 8, {4, 1, 0, 0, 4, 2, 0, 1}),
       "ends at line 2 of 3"},
      {"full colour table, cut by a row", cut(indexed, 8), "ends inside its pixels"},
      {"full colour table, cut by 3 rows", cut(indexed, 24), "ends inside its pixels"},
      {"full colour table, cut by 960 bytes", cut(indexed, 960), "ends inside its pixels"},
      {"24 bits behind a 4-byte gap, cut by 4 bytes", cut(Build(gap), 4), "ends inside its pixels"},
      {"header size 0", patched(plain, 14, 0), "info header of 0 bytes"},
      {"header size 13", patched(plain, 14, 13), "info header of 13 bytes"},
      {"header size 16", patched(plain, 14, 16), "info header of 16 bytes"},
      {"header size 41", patched(plain, 14, 41), "info header of 41 bytes"},
      {"header size 200", patched(plain, 14, 200), "info header of 200 bytes"},
      {"header size 0xFFFFFFFF", patched(plain, 14, 0xFFFFFFFF), "info header of 4294967295 bytes"},
      {"zero red mask", fields16({0, 0x03E0, 0x001F}), "red bit-field mask 0x0"},
      {"zero blue mask", fields16({0x7C00, 0x03E0, 0}), "blue bit-field mask 0x0"},
      {"overlapping masks", fields16({0xF800, 0x0FE0, 0x001F}),
       "red and green bit-field masks 0xF800 and 0xFE0 overlap"},
      {"mask beyond 16 bits", fields16({0x7C0000, 0x03E0, 0x001F}), "red bit-field mask 0x7C0000 for 16 bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image;
    std::string why;
    EXPECT_FALSE(DecodeBmp(c.file.data(), c.file.size(), image, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_TRUE(BmpImageSize(c.file.data(), c.file.size()).isEmpty());
  }
  // The uncut file reads its pixels where the offset says, behind the whole table.
  QImage image;
  ASSERT_TRUE(DecodeBmp(indexed.data(), indexed.size(), image));
  // Each pixel has index 5, entry 0x152535, and the table holds no alpha while an RGB32 pixel
  // reads as opaque. Checking opposite corners covers the last stored row and the first.
  EXPECT_EQ(image.pixel(0, 0), GreyTable(256)[5] | 0xFF000000u);
  EXPECT_EQ(image.pixel(7, 199), GreyTable(256)[5] | 0xFF000000u);
}

// Each caller weighs a picture for its use: one pixel over the budget is refused before decoding.
TEST(BmpReader, PixelBudgetOfTheCaller) {
  BmpSpec spec{64, 64, 24};
  spec.rows.assign(64, std::vector<uint8_t>(64 * 3, 0x40));
  const std::vector<uint8_t> file = Build(spec);
  QImage image;
  std::string why;
  // The budget is inclusive: 64 x 64 is 4096 pixels, refused at 4095 and accepted at 4096.
  EXPECT_FALSE(DecodeBmp(file.data(), file.size(), image, &why, 64 * 64 - 1));
  EXPECT_NE(why.find("64 x 64 pixels, more than the 4095 allowed"), std::string::npos) << why;
  EXPECT_TRUE(image.isNull());
  EXPECT_TRUE(DecodeBmp(file.data(), file.size(), image, &why, 64 * 64));
}

// The OS/2 form: 16-bit sizes, 3-byte colour-table entries, and a table that may end early
// where the pixel offset says the pixels begin.
TEST(BmpReader, CoreHeaderForm) {
  // Writes the 14-byte file header and the 12-byte core header, so the table starts at byte 26 and
  // the pixels right after it. The bit count is the last header field.
  auto core = [](uint16_t bits, std::vector<uint8_t> table, std::vector<uint8_t> pixels) {
    std::vector<uint8_t> file{'B', 'M'};
    Put(file, static_cast<uint32_t>(26 + table.size() + pixels.size()), 4);
    Put(file, 0, 4);
    Put(file, static_cast<uint32_t>(26 + table.size()), 4);
    // The header size takes 4 bytes, and width 2, height 1, planes and bit count take 2 each. The
    // value 12 picks out the size field, so no other field may be 12.
    for (uint32_t field : {12u, 2u, 1u, 1u, uint32_t{bits}}) Put(file, field, field == 12u ? 4 : 2);
    file.insert(file.end(), table.begin(), table.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
  };
  QImage image;
  // Two of sixteen colours in the table; pixel values 1 and 5 (beyond the table: black).
  std::vector<uint8_t> file = core(4, {10, 20, 30, 40, 50, 60}, {0x15, 0, 0, 0});
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image));
  ASSERT_EQ(image.size(), QSize(2, 1));
  // Byte 0x15 holds pixel values 1 and 5. Entry 1 is stored as blue 40, green 50, red 60; the
  // table ends after two entries, at byte 32, so value 5 has no entry.
  EXPECT_EQ(image.pixel(0, 0), qRgb(60, 50, 40));
  EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
  // Depths the core header does not have.
  for (uint16_t bits : {uint16_t{16}, uint16_t{32}, uint16_t{2}}) {
    // 16 bytes are more than a 2 x 1 picture needs even at 32 bits, so the depth is the reason for
    // refusal, not missing data.
    file = core(bits, {}, std::vector<uint8_t>(16, 0));
    EXPECT_FALSE(DecodeBmp(file.data(), file.size(), image)) << bits << " bits";
  }
  // Its sizes are unsigned: a height of 0xFFFF is no top-down picture but too tall.
  file = core(24, {}, {1, 2, 3, 4, 5, 6, 0, 0});
  // Bytes 20 and 21 are the height field. Read as signed, 0xFFFF would be -1, a top-down picture
  // one line high.
  file[20] = 0xFF;
  file[21] = 0xFF;
  std::string why;
  EXPECT_FALSE(DecodeBmp(file.data(), file.size(), image, &why));
  EXPECT_EQ(why, "height 65535");
}

TEST(BmpReader, WriterOutputReadsBackAndDrawsUnscaled) {
  QImage source(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) source.setPixel(x, y, qRgb(x * 40, y * 80, 7));
  const std::vector<uint8_t> file = EncodeBmp24(source);
  CDynBitmap bitmap;
  ASSERT_TRUE(bitmap.Read(file.data(), file.size(), kMaxBmpPixels));
  EXPECT_EQ(bitmap.Image(), source);
  // 20 bytes end inside the info header. The width check must come before LoadFromFile, which
  // empties the bitmap even when it fails.
  EXPECT_FALSE(bitmap.Read(file.data(), 20, kMaxBmpPixels));
  EXPECT_EQ(bitmap.GetWidth(), 5) << "a refused file keeps the picture";
  EXPECT_FALSE(bitmap.LoadFromFile("/nonexistent/picture.bmp", kMaxBmpPixels));
  EXPECT_TRUE(bitmap.IsEmpty()) << "LoadFromFile drops the picture first";
}

}  // namespace
}  // namespace vocilex

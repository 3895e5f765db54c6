/*
 * Builds BMP files in memory for tests. A picture first goes through ReduceForBmpForm, which
 * limits its colours to what the form can index, and then through EncodeBmpForm with the same
 * form. The encoder turns pixels into table indices and either packs them under a core header or
 * has RunLengthWriter compress them for RunLengthBmp. Both ways end in WithFileHeader. Reduction
 * and encoding share ColoursByFrequency, so index 0 is the commonest colour, the one the
 * run-length writer can skip.
 */
#include "gui/skin/testing/bmp_forms.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace vocilex::testing {
namespace {

int BitsOf(BmpForm form) {
  switch (form) {
    case BmpForm::kRle8:
    case BmpForm::kCore8: return 8;
    case BmpForm::kRle4:
    case BmpForm::kCore4: return 4;
    case BmpForm::kCore1: return 1;
    case BmpForm::kCore24: return 24;
  }
  return 24;
}

bool IsRunLengths(BmpForm form) { return form == BmpForm::kRle8 || form == BmpForm::kRle4; }

// The picture's colours, the most frequent first (equal counts by colour value).
std::vector<QRgb> ColoursByFrequency(const QImage& image) {
  // Forcing the alpha bits on makes colours that differ only in alpha count as one.
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  std::vector<std::pair<int, QRgb>> sorted;
  // Counts are negated so that an ascending sort puts the largest first. The colour as second key
  // gives a fixed order, which the iteration order of QHash would not.
  for (auto it = counts.begin(); it != counts.end(); ++it) sorted.emplace_back(-it.value(), it.key());
  std::sort(sorted.begin(), sorted.end());
  std::vector<QRgb> colours;
  for (const auto& [count, colour] : sorted) colours.push_back(colour);
  return colours;
}

// Writes the lowest byte first, as BMP files need: the value 40 in 4 bytes becomes 28 00 00 00 in
// hexadecimal. Bits above the given byte count are dropped.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The file: "BM", the file header, then the headers and the pixels, which begin right after them.
std::vector<uint8_t> WithFileHeader(const std::vector<uint8_t>& header, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> file{'B', 'M'};
  // 14 is the size of the file header itself: two letters and three 4-byte fields. The last field
  // holds the offset of the pixels.
  Put(file, static_cast<uint32_t>(14 + header.size() + pixels.size()), 4);
  Put(file, 0, 4);
  Put(file, static_cast<uint32_t>(14 + header.size()), 4);
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

// Run-length data of one picture of colour indices (rows top first, as the image holds them).
class RunLengthWriter {
 public:
  RunLengthWriter(const std::vector<std::vector<uint8_t>>& rows, int bits) : rows_(rows), bits_(bits) {}

  // Goes through the lines from the bottom up and hands its buffer over at the end, so one writer
  // serves for one call.
  std::vector<uint8_t> Write() {
    const int height = static_cast<int>(rows_.size());
    for (int y = 0; y < height; ++y) {
      const std::vector<uint8_t>& row = Row(y);
      size_t x = 0;
      while (x < row.size()) {
        const size_t zeros = RunAt(row, x, true);
        // RunAt reports at most 255, so a longer tail of zeros is first shortened by a move: of
        // 300 zeros, 255 are skipped by a move and the last 45 are dropped here.
        if (x + zeros == row.size()) break;  // the end of the line skips them
        if (zeros >= 4) {
          // The pair 0, 2 announces a move, and the next pair gives the columns to the right and
          // the rows up. Skipped pixels are left at colour 0, so only zeros may be passed over
          // this way.
          Pair(0, 2);
          Pair(static_cast<uint8_t>(std::min<size_t>(zeros, 255)), 0);
          x += std::min<size_t>(zeros, 255);
          continue;
        }
        const size_t run = RunAt(row, x, false);
        if (run >= 3) {
          const uint8_t v = row[x];
          // With 4 bits a pixel the second byte holds two pixels that alternate, so the value goes
          // into both halves: 5 becomes 0x55.
          Pair(static_cast<uint8_t>(run), bits_ == 8 ? v : static_cast<uint8_t>(v << 4 | v));
          x += run;
          continue;
        }
        x += Literal(row, x);
      }
      // The top line ends up here too, since at most zeros are left of it and nothing lies above;
      // it therefore gets the end-of-bitmap mark without an end-of-line pair.
      if (RestIsZero(y, x)) {
        // Moves up to the top line, where the end mark ends the picture.
        for (int up = height - 1 - y; up > 0; up -= std::min(up, 255)) {
          Pair(0, 2);
          Pair(0, static_cast<uint8_t>(std::min(up, 255)));
        }
        break;
      }
      Pair(0, 0);  // end of line
      int empty = 0;
      while (y + 1 + empty < height && RowIsZero(y + 1 + empty) && empty < 255) ++empty;
      if (empty > 0 && !RestIsZero(y + empty, row.size())) {
        Pair(0, 2);
        Pair(0, static_cast<uint8_t>(empty));
        y += empty;
      }
    }
    Pair(0, 1);  // end of bitmap
    return std::move(out_);
  }

 private:
  // Row y counted from the bottom, as the data gives them.
  const std::vector<uint8_t>& Row(int y) const { return rows_[rows_.size() - 1 - static_cast<size_t>(y)]; }
  bool RowIsZero(int y) const {
    const auto& row = Row(y);
    return std::all_of(row.begin(), row.end(), [](uint8_t v) { return v == 0; });
  }
  // Whether everything after column x of row y, and every row above, is colour 0.
  bool RestIsZero(int y, size_t x) const {
    const auto& row = Row(y);
    if (!std::all_of(row.begin() + static_cast<std::ptrdiff_t>(std::min(x, row.size())), row.end(),
                     [](uint8_t v) { return v == 0; }))
      return false;
    for (int above = y + 1; above < static_cast<int>(rows_.size()); ++above)
      if (!RowIsZero(above)) return false;
    return true;
  }
  // Length (at most 255) of the run of equal values at x; of zeros only when asked.
  static size_t RunAt(const std::vector<uint8_t>& row, size_t x, bool zerosOnly) {
    if (zerosOnly && row[x] != 0) return 0;
    size_t n = 1;
    while (x + n < row.size() && n < 255 && row[x + n] == row[x]) ++n;
    return n;
  }
  // Pixels up to the next run worth encoding; as a literal block when there are three or more.
  size_t Literal(const std::vector<uint8_t>& row, size_t x) {
    size_t n = 0;
    while (x + n < row.size() && n < 255 && RunAt(row, x + n, false) < 3 && RunAt(row, x + n, true) < 4) ++n;
    n = std::max<size_t>(n, 1);
    // A zero followed by 0, 1 or 2 is an escape code, so a literal block can't announce fewer than
    // three pixels. Shorter stretches are written as small runs instead.
    if (n < 3) {
      // Two 4-bit pixels fit one run of alternating values.
      if (bits_ == 4 && n == 2) {
        // The values 3 and 7 become the pair 02 37, a run of two pixels that takes the high half
        // first.
        Pair(2, static_cast<uint8_t>(row[x] << 4 | row[x + 1]));
      } else {
        for (size_t i = 0; i < n; ++i) Pair(1, bits_ == 8 ? row[x + i] : static_cast<uint8_t>(row[x + i] << 4));
      }
      return n;
    }
    Pair(0, static_cast<uint8_t>(n));
    const size_t start = out_.size();
    if (bits_ == 8) {
      out_.insert(out_.end(), row.begin() + static_cast<std::ptrdiff_t>(x),
                  row.begin() + static_cast<std::ptrdiff_t>(x + n));
    } else {
      for (size_t i = 0; i < n; i += 2)
        out_.push_back(static_cast<uint8_t>(row[x + i] << 4 | (i + 1 < n ? row[x + i + 1] : 0)));
    }
    // Literal data must fill whole 16-bit words. Five 4-bit pixels 1 2 3 4 5 give 12 34 50 and one
    // padding byte, while the count before them stays 5.
    if ((out_.size() - start) % 2 != 0) out_.push_back(0);
    return n;
  }
  void Pair(uint8_t first, uint8_t second) { out_.insert(out_.end(), {first, second}); }

  // Held by reference, so the rows must outlive the writer.
  const std::vector<std::vector<uint8_t>>& rows_;
  int bits_;
  std::vector<uint8_t> out_;
};

}  // namespace

const char* BmpFormName(BmpForm form) {
  switch (form) {
    case BmpForm::kRle8: return "8-bit run lengths";
    case BmpForm::kRle4: return "4-bit run lengths";
    case BmpForm::kCore1: return "core header, 1 bit";
    case BmpForm::kCore4: return "core header, 4 bits";
    case BmpForm::kCore8: return "core header, 8 bits";
    case BmpForm::kCore24: return "core header, 24 bits";
  }
  return "?";
}

QImage ReduceForBmpForm(const QImage& image, BmpForm form) {
  QImage reduced = image.convertToFormat(QImage::Format_RGB32);
  const int bits = BitsOf(form);
  if (bits == 24) return reduced;
  std::vector<QRgb> kept = ColoursByFrequency(reduced);
  if (kept.size() <= (size_t{1} << bits)) return reduced;
  // Drops the rarest colours; their pixels are mapped to the nearest kept one below.
  kept.resize(size_t{1} << bits);
  QHash<QRgb, QRgb> nearest;
  for (int y = 0; y < reduced.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(reduced.scanLine(y));
    for (int x = 0; x < reduced.width(); ++x) {
      const QRgb colour = line[x] | 0xFF000000u;
      // Each distinct colour is searched for once and then taken from the hash. A kept colour has
      // distance 0 to itself and stays as it is; on equal distances min_element returns the
      // earlier, more frequent colour.
      auto found = nearest.find(colour);
      if (found == nearest.end()) {
        auto distance = [&](QRgb c) {
          const int r = qRed(c) - qRed(colour), g = qGreen(c) - qGreen(colour), b = qBlue(c) - qBlue(colour);
          return r * r + g * g + b * b;
        };
        found = nearest.insert(colour, *std::min_element(kept.begin(), kept.end(),
                                                         [&](QRgb a, QRgb b) { return distance(a) < distance(b); }));
      }
      line[x] = found.value();
    }
  }
  return reduced;
}

// Expects a picture reduced for the same form. With more colours than the table holds, the resize
// would cut the table, and pixels of the lost colours would get index 0 from the lookup.
std::vector<uint8_t> EncodeBmpForm(const QImage& reduced, BmpForm form) {
  const int bits = BitsOf(form);
  const int width = reduced.width(), height = reduced.height();
  std::vector<QRgb> table;
  std::vector<std::vector<uint8_t>> indices;  // top row first
  if (bits <= 8) {
    table = ColoursByFrequency(reduced);
    // Fills the table up with black to its full size, because the core header has no field for a
    // colour count and a reader expects all 2, 16 or 256 entries.
    table.resize(size_t{1} << bits, qRgb(0, 0, 0));
    QHash<QRgb, uint8_t> index;
    // The first position wins, so black that occurs in the picture keeps its own index and not
    // that of a filler entry.
    for (size_t i = 0; i < table.size(); ++i)
      if (!index.contains(table[i] | 0xFF000000u)) index.insert(table[i] | 0xFF000000u, static_cast<uint8_t>(i));
    for (int y = 0; y < height; ++y) {
      std::vector<uint8_t> row;
      for (int x = 0; x < width; ++x) row.push_back(index.value(reduced.pixel(x, y) | 0xFF000000u));
      indices.push_back(std::move(row));
    }
  }

  if (IsRunLengths(form)) return RunLengthBmp(width, height, bits, table, RunLengthWriter(indices, bits).Write());
  std::vector<uint8_t> header;  // the core header and the colour table
  std::vector<uint8_t> pixels;
  Put(header, 12, 4);
  Put(header, static_cast<uint32_t>(width), 2);
  Put(header, static_cast<uint32_t>(height), 2);
  Put(header, 1, 2);
  Put(header, static_cast<uint32_t>(bits), 2);
  // The low byte of a QRgb is blue, so writing it first gives the order blue, green, red. Entries
  // take three bytes here and four after the info header.
  for (QRgb colour : table) Put(header, colour & 0xFFFFFFu, 3);
  // Rows are stored bottom first, and each is padded to a multiple of 4 bytes: a 24-bit row of 5
  // pixels takes 15 bytes and one of padding.
  for (int y = height - 1; y >= 0; --y) {
    const size_t start = pixels.size();
    if (bits == 24) {
      for (int x = 0; x < width; ++x) Put(pixels, reduced.pixel(x, y) & 0xFFFFFFu, 3);
    } else {
      const auto& row = indices[static_cast<size_t>(y)];
      const int perByte = 8 / bits;
      for (int x = 0; x < width; x += perByte) {
        uint8_t byte = 0;
        for (int i = 0; i < perByte; ++i) {
          const uint8_t v = x + i < width ? row[static_cast<size_t>(x + i)] : 0;
          // The leftmost pixel takes the highest bits. With 1 bit a pixel, a row of 1, 0, 1 gives
          // 0xA0, the places past the width being 0.
          byte = static_cast<uint8_t>(byte | v << (8 - bits * (i + 1)));
        }
        pixels.push_back(byte);
      }
    }
    while ((pixels.size() - start) % 4 != 0) pixels.push_back(0);
  }
  return WithFileHeader(header, pixels);
}

// Takes the data unchecked and unchanged, so a test can also pass a hand-written stream.
std::vector<uint8_t> RunLengthBmp(int32_t width, int32_t height, int bits, const std::vector<QRgb>& table,
                                  const std::vector<uint8_t>& data) {
  std::vector<uint8_t> header;  // the info header and the colour table
  Put(header, 40, 4);
  Put(header, static_cast<uint32_t>(width), 4);
  Put(header, static_cast<uint32_t>(height), 4);
  Put(header, 1, 2);
  Put(header, static_cast<uint32_t>(bits), 2);
  // The compression field: 1 stands for 8-bit run lengths, 2 for 4-bit ones.
  Put(header, bits == 8 ? 1 : 2, 4);
  Put(header, static_cast<uint32_t>(data.size()), 4);
  Put(header, 2835, 4);
  Put(header, 2835, 4);
  // The info header states the number of colours, so the table may be shorter than the bit depth
  // allows.
  Put(header, static_cast<uint32_t>(table.size()), 4);
  Put(header, 0, 4);
  for (QRgb colour : table) Put(header, colour & 0xFFFFFFu, 4);
  return WithFileHeader(header, data);
}

}  // namespace vocilex::testing

#pragma once
// Writers of the BMP forms that image programs save and the skin's own writer does not: palette
// pictures run-length encoded with 8 or 4 bits a pixel, and the OS/2 form with its 12-byte core
// header. For tests that re-save pictures in each form and compare what the reader draws.

#include <QImage>
#include <cstdint>
#include <vector>

namespace vocilex::testing {

enum class BmpForm { kRle8, kRle4, kCore1, kCore4, kCore8, kCore24 };

inline constexpr BmpForm kAllBmpForms[] = {BmpForm::kRle8,  BmpForm::kRle4,  BmpForm::kCore1,
                                           BmpForm::kCore4, BmpForm::kCore8, BmpForm::kCore24};

const char* BmpFormName(BmpForm form);

// The picture with no more colours than the form holds (nearest colours of its most frequent
// ones), as RGB32: what a file of that form must draw.
QImage ReduceForBmpForm(const QImage& image, BmpForm form);

// The file of a picture that ReduceForBmpForm has reduced. The colour table is ordered by how
// often each colour occurs, so that colour 0, which skipped pixels take, is the most frequent;
// the run-length forms then use every escape: runs, literal blocks with their padding, early
// ends of lines, moves right and up, and the end-of-bitmap mark.
std::vector<uint8_t> EncodeBmpForm(const QImage& reduced, BmpForm form);

// A run-length file (8 or 4 bits) of the size, the colour table and the data as given.
std::vector<uint8_t> RunLengthBmp(int32_t width, int32_t height, int bits, const std::vector<QRgb>& table,
                                  const std::vector<uint8_t>& data);

}  // namespace vocilex::testing

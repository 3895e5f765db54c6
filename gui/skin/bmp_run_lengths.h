#pragma once
// The run-length encoded pixels of a BMP file (8 or 4 bits a pixel), as image programs save
// palette pictures. The data is untrusted: every run, literal block and move is checked against
// the picture's edges and the data's end before it is followed.

#include <QRgb>
#include <cstddef>
#include <cstdint>
#include <string>

class QImage;

namespace vocilex {

// Checks `size` bytes of run-length data for a picture of width x rows without drawing them:
// false, with the reason in `why`, for data that DecodeBmpRunLengths would refuse, and for data
// whose end mark comes before the top line, so the file cannot fill the size it declares.
bool CheckBmpRunLengths(const uint8_t* data, size_t size, int bits, int32_t width, int32_t rows, std::string& why);

// Decodes `size` bytes of run-length data of `bits` (8 or 4) a pixel into the image, whose size
// is the picture's; the data gives the bottom row first. Pixels the data skips (an early end of
// a line, or of the top line, a move) take palette[0]. Values index `palette` (256 entries).
// Runs may reach into a stored row's padding to 4 bytes, as image programs write them; what
// lies there is not drawn. False, with the reason in `why`, for data that would draw or move
// past that, or above the top row, or that ends (with or without its end mark) below the top
// line; the image is then partly drawn.
bool DecodeBmpRunLengths(const uint8_t* data, size_t size, int bits, const QRgb* palette, QImage& image,
                         std::string& why);

}  // namespace vocilex

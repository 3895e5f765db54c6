#pragma once
// Decodes a Windows device-independent bitmap file (BMP) held in memory. The bytes are
// untrusted (skin pictures, voice-effect pictures chosen by the user): every size is checked in
// 64-bit arithmetic before it is used, and anything unusual is refused rather than guessed.

#include <cstddef>
#include <cstdint>
#include <string>

class QImage;
class QSize;

namespace vocilex {

// The longest side a picture may have: far above any picture a skin or a voice effect uses, and
// small enough that the decoded image (4 bytes a pixel) can always be allocated.
inline constexpr int32_t kMaxBmpSide = 16384;
inline constexpr uint64_t kMaxBmpPixels = uint64_t{kMaxBmpSide} * kMaxBmpSide;

// The file is "BM", a 14-byte file header, the info header (the classic 40 bytes, or a later
// form of up to 124 bytes that image programs write, or the 12-byte core header of the OS/2
// form), the colour masks and the colour table (4 bytes an entry, 3 after a core header), and
// the pixels where the file header's pixel-data offset says: rows bottom-up, or top-down for a
// negative height, padded to 4 bytes. Supported: 1, 4 and 8 bits with a colour table; 16 bits
// (5-5-5, or bit fields); 24 bits; 32 bits (plain or bit fields; alpha is dropped); 8 and 4 bits
// run-length encoded (bottom-up only; pixels the runs skip take colour 0; data that ends below
// the top line cannot fill the declared size and is refused). The core header has 1, 4, 8 and
// 24 bits. Empty sizes, info headers of other sizes and bit-field masks that are empty, reach
// past the pixel's bits or overlap are refused.
// The caller weighs the picture for its use: one of more than `maxPixels` pixels is refused
// before its pixels are allocated.
// On success `image` holds an RGB32 image; on failure it is untouched and `why` (when given)
// says what is wrong with the file.
bool DecodeBmp(const uint8_t* data, size_t size, QImage& image, std::string* why = nullptr,
               uint64_t maxPixels = kMaxBmpPixels);

// The size DecodeBmp would give the picture, read from its headers alone; an empty size for a
// file it would refuse. Lets a caller weigh a picture before decoding it.
QSize BmpImageSize(const uint8_t* data, size_t size);

// The most bytes a picture file may have; larger files are refused before they are read.
inline constexpr uint64_t kMaxBmpFileBytes = 64ull << 20;

}  // namespace vocilex

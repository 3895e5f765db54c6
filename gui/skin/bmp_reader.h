#pragma once
// Decodes a Windows device-independent bitmap file (BMP) held in memory. The bytes are
// untrusted (skin pictures, voice-effect pictures chosen by the user): every size is checked in
// 64-bit arithmetic before it is used, and anything unusual is refused rather than guessed.

#include <cstddef>
#include <cstdint>

class QImage;
class QSize;

namespace vocilex {

// The file is "BM", a 14-byte file header, the info header (the classic 40 bytes, or a later
// form of up to 124 bytes that image programs write), the colour masks and the colour table,
// and the pixel rows (bottom-up, or top-down for a negative height; rows padded to 4 bytes)
// where the file header's pixel-data offset says. Supported: 1, 4 and 8 bits with a colour
// table; 16 bits (5-5-5, or bit fields); 24 bits; 32 bits (plain or bit fields; alpha is
// dropped). Compressed (RLE) images and empty sizes are refused.
// On success `image` holds an RGB32 image; on failure it is untouched.
bool DecodeBmp(const uint8_t* data, size_t size, QImage& image);

// The size DecodeBmp would give the picture, read from its headers alone; an empty size for a
// file it would refuse. Lets a caller weigh a picture before decoding it.
QSize BmpImageSize(const uint8_t* data, size_t size);

// The most bytes a picture file may have; larger files are refused before they are read.
inline constexpr uint64_t kMaxBmpFileBytes = 64ull << 20;

}  // namespace vocilex

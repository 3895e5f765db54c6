#pragma once
// Decodes a Windows device-independent bitmap file (BMP) held in memory. The bytes are
// untrusted (skin pictures, voice-effect pictures chosen by the user): every size is checked in
// 64-bit arithmetic before it is used, and anything unusual is refused rather than guessed.

#include <cstddef>
#include <cstdint>

class QImage;

namespace vocilex {

// The file is "BM", a 14-byte file header, the 40-byte info header, the colour table and the
// pixel rows (bottom-up, rows padded to 4 bytes). The pixel data is taken to follow the colour
// table directly; the file header's pixel-data offset is not consulted. Supported: 1, 4 and 8
// bits with a colour table; 16 bits (5-5-5, or bit fields); 24 bits; 32 bits (plain or bit
// fields). Compressed (RLE) images, top-down images and sizes of 0 or below are refused.
// On success `image` holds an RGB32 image; on failure it is untouched.
bool DecodeBmp(const uint8_t* data, size_t size, QImage& image);

// The most bytes a picture file may have; larger files are refused before they are read.
inline constexpr uint64_t kMaxBmpFileBytes = 64ull << 20;

}  // namespace vocilex

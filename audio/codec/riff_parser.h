#pragma once
// Reading the chunk structure of RIFF/WAVE files from untrusted bytes.
//
// Every position is an offset into the given bytes and every step is checked against
// their length, so a chunk size of any value can neither wrap around nor point past the
// end of the file.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "audio/codec/wave_format_ex.h"

namespace vocilex {

struct RiffChunk {
  size_t dataOffset = 0;      // first byte of the chunk's data
  uint32_t declaredSize = 0;  // the size its header gives; may exceed what the file holds
};

// Finds the first chunk with the four-character id among the chunk headers that start at
// start, within the first length bytes of data.
std::optional<RiffChunk> RiffFindChunk(const uint8_t* data, size_t length, size_t start, const char (&id)[5]);

// What a WAV file's header says about its samples.
struct WavLayout {
  WaveFormatEx format;    // block align and byte rate recomputed from the other fields
  size_t dataOffset = 0;  // first sample byte
  size_t dataSize = 0;    // sample bytes present in the file (a declared 0 may mean all: see below)
};

// Parses an integer-PCM RIFF/WAVE file (format tag 1, or the extensible format with the
// PCM sub-format, reported as tag 1). Fails on anything else, on a format with no
// channels, no sample rate or no bits per sample, and on a missing "data" chunk. A "data" chunk
// declared larger than the file, or of size 0 with bytes behind it that are not more chunks (a
// recording cut off before its sizes were written), holds the bytes to the end of the file.
std::optional<WavLayout> ParseWavHeader(const uint8_t* data, size_t length);

}  // namespace vocilex

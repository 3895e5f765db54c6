#pragma once
// Telling MPEG audio from other bytes before any decoding: a run of frame headers, each where
// the one before it ends, that agree on version, layer and sample rate. One header alone proves
// nothing: the bytes of a picture, a text or noise often hold one, rarely a run of them.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vocilex {

struct MpegFrameHeader {
  uint8_t versionBits = 0;  // as stored: 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
  uint8_t layer = 0;        // 1, 2 or 3
  uint32_t sampleRate = 0;
  uint32_t frameBytes = 0;  // the whole frame, header included
};

// The frame header in the first four of `available` bytes; none for anything that is not one,
// the free bit rate (whose frame length no header tells) included.
std::optional<MpegFrameHeader> ReadMpegFrameHeader(const uint8_t* data, size_t available);

// Headers in a row that must agree before bytes count as MPEG audio; a shorter run counts when
// its last frame ends exactly where the data ends (a very short sound).
inline constexpr int kMpegFramesInARow = 4;
inline constexpr int kMpegFramesOfAShortSound = 2;
// How far behind the ID3v2 tags (or the start) the first frame may begin: encoders and taggers
// leave some padding or junk there, a file of another kind has no run of frames anywhere.
inline constexpr size_t kMpegSyncSearchBytes = 64 * 1024;

// Whether the bytes are MPEG audio: skips ID3v2 tags at the start, then looks for a run of
// agreeing frame headers within kMpegSyncSearchBytes.
bool LooksLikeMpegAudio(const uint8_t* data, size_t size);

}  // namespace vocilex

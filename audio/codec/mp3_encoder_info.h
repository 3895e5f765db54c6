#pragma once
// The information frame that encoders put in front of the audio of an MP3 file ("Xing"
// or "Info" tag, optionally with the LAME extension). It decodes to silence, and its
// extension tells how many samples of encoder delay lead the sound and how many samples
// of padding trail it; a looping sound without them plays gapless.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vocilex {

struct Mp3EncoderInfo {
  uint32_t samplesPerFrame = 0;  // of every frame of the file: 1152, or 576 below 32000 Hz
  bool hasFrameCount = false;
  uint32_t frameCount = 0;      // audio frames, the information frame not counted
  bool hasDelays = false;       // the encoder's extension was present
  uint32_t encoderDelay = 0;    // samples the encoder put in front of the sound
  uint32_t encoderPadding = 0;  // samples it put behind
};

// Reads the information tag from one whole MPEG audio frame (header included), or none
// when the frame is an ordinary audio frame.
std::optional<Mp3EncoderInfo> ReadMp3EncoderInfo(const uint8_t* frame, size_t length);

}  // namespace vocilex

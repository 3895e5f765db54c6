#include "audio/codec/mp3_encoder_info.h"

#include <cstring>

namespace vocilex {

namespace {

uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Bytes of layer III side information after the header, by MPEG version and channels.
size_t SideInfoLength(const uint8_t* header) {
  const bool mpeg1 = (header[1] & 0x18) == 0x18;
  const bool mono = (header[3] & 0xc0) == 0xc0;
  if (mpeg1) return mono ? 17 : 32;
  return mono ? 9 : 17;
}

}  // namespace

std::optional<Mp3EncoderInfo> ReadMp3EncoderInfo(const uint8_t* frame, size_t length) {
  if (frame == nullptr || length < 4) return std::nullopt;
  if (frame[0] != 0xff || (frame[1] & 0xe0) != 0xe0) return std::nullopt;  // no frame sync
  if ((frame[1] & 0x06) != 0x02) return std::nullopt;                      // not layer III
  const bool withCrc = (frame[1] & 0x01) == 0;
  size_t at = 4 + (withCrc ? 2 : 0) + SideInfoLength(frame);
  if (length < at + 8) return std::nullopt;
  const uint8_t* tag = frame + at;
  if (std::memcmp(tag, "Xing", 4) != 0 && std::memcmp(tag, "Info", 4) != 0) return std::nullopt;

  Mp3EncoderInfo info;
  info.samplesPerFrame = (frame[1] & 0x18) == 0x18 ? 1152 : 576;
  const uint32_t flags = ReadBe32(tag + 4);
  at += 8;
  if (flags & 0x1) {  // frame count
    if (length < at + 4) return info;
    info.hasFrameCount = true;
    info.frameCount = ReadBe32(frame + at);
    at += 4;
  }
  if (flags & 0x2) at += 4;    // byte count
  if (flags & 0x4) at += 100;  // seek table
  if (flags & 0x8) at += 4;    // quality
  // The encoder's extension: a 9-character encoder name, then at byte 21 the delay and
  // the padding, 12 bits each. Two encoders write it, under their own names.
  const bool extension =
      length >= at + 24 && (std::memcmp(frame + at, "LAME", 4) == 0 || std::memcmp(frame + at, "Lavc", 4) == 0 ||
                            std::memcmp(frame + at, "Lavf", 4) == 0);
  if (extension) {
    const uint8_t* delays = frame + at + 21;
    info.hasDelays = true;
    info.encoderDelay = (uint32_t{delays[0]} << 4) | (delays[1] >> 4);
    info.encoderPadding = ((uint32_t{delays[1]} & 0x0f) << 8) | delays[2];
  }
  return info;
}

}  // namespace vocilex

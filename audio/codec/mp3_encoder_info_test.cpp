#include "audio/codec/mp3_encoder_info.h"

#include <gtest/gtest.h>

#include <vector>

namespace vocilex {
namespace {

// An MPEG-1 layer III stereo frame header without CRC, 32 bytes of side information,
// and an "Info" tag with a frame count and the encoder's extension.
std::vector<uint8_t> InfoFrame(uint8_t mpegBits = 0x18, bool mono = false) {
  std::vector<uint8_t> frame = {0xff, static_cast<uint8_t>(0xe0 | mpegBits | 0x02 | 0x01), 0x90,
                                static_cast<uint8_t>(mono ? 0xc4 : 0x64)};
  const size_t sideInfo = mpegBits == 0x18 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  frame.resize(frame.size() + sideInfo, 0);
  const uint8_t tag[] = {'I', 'n', 'f', 'o', 0, 0, 0, 0x01, 0, 0, 0x01, 0x00};  // 256 frames
  frame.insert(frame.end(), std::begin(tag), std::end(tag));
  std::vector<uint8_t> extension(36, 0);
  const char name[] = "LAME3.100";
  std::copy(name, name + 9, extension.begin());
  // Delay 576 (0x240) and padding 1234 (0x4d2), 12 bits each.
  extension[21] = 0x24;
  extension[22] = 0x04;
  extension[23] = 0xd2;
  frame.insert(frame.end(), extension.begin(), extension.end());
  frame.resize(417, 0);
  return frame;
}

TEST(Mp3EncoderInfoTest, ReadsFrameCountDelayAndPadding) {
  for (const auto& [mpegBits, mono, samplesPerFrame] :
       {std::tuple{uint8_t{0x18}, false, 1152u}, std::tuple{uint8_t{0x18}, true, 1152u},
        std::tuple{uint8_t{0x10}, false, 576u}, std::tuple{uint8_t{0x10}, true, 576u}}) {
    SCOPED_TRACE(testing::Message() << int{mpegBits} << (mono ? " mono" : " stereo"));
    const std::vector<uint8_t> frame = InfoFrame(mpegBits, mono);
    const auto info = ReadMp3EncoderInfo(frame.data(), frame.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->samplesPerFrame, samplesPerFrame);
    EXPECT_TRUE(info->hasFrameCount);
    EXPECT_EQ(info->frameCount, 256u);
    EXPECT_TRUE(info->hasDelays);
    EXPECT_EQ(info->encoderDelay, 576u);
    EXPECT_EQ(info->encoderPadding, 1234u);
  }
}

TEST(Mp3EncoderInfoTest, OrdinaryLayerTwoAndCutFramesAreNoInformation) {
  std::vector<uint8_t> audio = InfoFrame();
  audio[36] = 'X';  // no tag: an ordinary audio frame
  EXPECT_FALSE(ReadMp3EncoderInfo(audio.data(), audio.size()));

  const std::vector<uint8_t> full = InfoFrame();
  EXPECT_FALSE(ReadMp3EncoderInfo(full.data(), 40));  // cut inside the tag
  const auto cutInExtension = ReadMp3EncoderInfo(full.data(), 60);
  ASSERT_TRUE(cutInExtension);  // the tag, but not the delays
  EXPECT_FALSE(cutInExtension->hasDelays);

  std::vector<uint8_t> layer2 = InfoFrame();
  layer2[1] = 0xfd;
  EXPECT_FALSE(ReadMp3EncoderInfo(layer2.data(), layer2.size()));
  EXPECT_FALSE(ReadMp3EncoderInfo(nullptr, 100));
}

}  // namespace
}  // namespace vocilex

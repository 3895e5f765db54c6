#include "audio/codec/riff_parser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "audio/codec/test_support.h"

namespace vocilex {
namespace {

using codec_test::FormatChunk;
using codec_test::PcmLayout;
using codec_test::RiffBuilder;

const PcmLayout kStereo16{2, 16, 22050};

std::vector<uint8_t> Samples(size_t bytes) {
  std::vector<uint8_t> data(bytes);
  for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i);
  return data;
}

TEST(RiffParserTest, ParsesFormatAndFindsDataPastOtherChunks) {
  // A LIST chunk of odd size (with its pad byte) between "fmt " and "data".
  const std::vector<uint8_t> file = RiffBuilder()
                                        .Chunk("fmt ", FormatChunk(kStereo16))
                                        .Chunk("LIST", std::vector<uint8_t>(7, 'x'))
                                        .Chunk("data", Samples(400))
                                        .Build();
  const auto layout = ParseWavHeader(file.data(), file.size());
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->format.formatTag, 1);
  EXPECT_EQ(layout->format.channels, 2);
  EXPECT_EQ(layout->format.samplesPerSec, 22050u);
  EXPECT_EQ(layout->format.bitsPerSample, 16);
  EXPECT_EQ(layout->format.blockAlign, 4);
  EXPECT_EQ(layout->format.avgBytesPerSec, 88200u);
  EXPECT_EQ(layout->dataSize, 400u);
  EXPECT_EQ(file[layout->dataOffset + 5], 5);
}

TEST(RiffParserTest, IgnoresStoredBlockAlignAndByteRate) {
  std::vector<uint8_t> format = FormatChunk(kStereo16);
  format[8] = format[9] = format[10] = format[11] = 0xff;  // byte rate
  format[12] = 3;                                          // block align
  const std::vector<uint8_t> file = RiffBuilder().Chunk("fmt ", format).Chunk("data", Samples(8)).Build();
  const auto layout = ParseWavHeader(file.data(), file.size());
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->format.blockAlign, 4);
  EXPECT_EQ(layout->format.avgBytesPerSec, 88200u);
}

TEST(RiffParserTest, ADataSizeBeyondTheFileOrLeftUnwrittenReadsTheBytesPresent) {
  // A recorder that was cut off leaves the sizes it meant to fill in at the end: 0 or all ones.
  for (const uint32_t declared : {0x7fffffffu, 0xffffffffu, 0u}) {
    std::vector<uint8_t> file =
        RiffBuilder().Chunk("fmt ", FormatChunk(kStereo16)).Chunk("data", Samples(100), declared).Build();
    if (declared != 0x7fffffffu) std::fill(file.begin() + 4, file.begin() + 8, static_cast<uint8_t>(declared));
    const auto layout = ParseWavHeader(file.data(), file.size());
    ASSERT_TRUE(layout) << declared;
    EXPECT_EQ(layout->dataSize, 100u) << declared;
  }
}

// The 40-byte extensible format: the PCM fields, cbSize 22, valid bits, channel mask and
// the sub-format GUID.
std::vector<uint8_t> ExtensibleFormat(const PcmLayout& layout, uint8_t subFormat) {
  std::vector<uint8_t> format = FormatChunk(layout, 0xfffe);
  const uint8_t tail[24] = {22,   0,    static_cast<uint8_t>(layout.bits),
                            0,    3,    0,
                            0,    0,    subFormat,
                            0,    0,    0,
                            0,    0,    0x10,
                            0,    0x80, 0,
                            0,    0xaa, 0,
                            0x38, 0x9b, 0x71};
  format.insert(format.end(), std::begin(tail), std::end(tail));
  return format;
}

TEST(RiffParserTest, ExtensibleFormatCountsAsPcmOnlyWithThePcmSubFormat) {
  const PcmLayout layout{2, 24, 48000};
  const std::vector<uint8_t> pcm =
      RiffBuilder().Chunk("fmt ", ExtensibleFormat(layout, 1)).Chunk("data", Samples(60)).Build();
  const auto layoutRead = ParseWavHeader(pcm.data(), pcm.size());
  ASSERT_TRUE(layoutRead);
  EXPECT_EQ(layoutRead->format.formatTag, 1);
  EXPECT_EQ(layoutRead->format.bitsPerSample, 24);
  EXPECT_EQ(layoutRead->format.blockAlign, 6);

  const std::vector<uint8_t> floats =
      RiffBuilder().Chunk("fmt ", ExtensibleFormat(layout, 3)).Chunk("data", Samples(60)).Build();
  EXPECT_FALSE(ParseWavHeader(floats.data(), floats.size()));
  const std::vector<uint8_t> cut =
      RiffBuilder().Chunk("fmt ", FormatChunk(layout, 0xfffe)).Chunk("data", Samples(60)).Build();
  EXPECT_FALSE(ParseWavHeader(cut.data(), cut.size()));
}

TEST(RiffParserTest, RejectsMalformedHeaders) {
  const std::vector<uint8_t> good =
      RiffBuilder().Chunk("fmt ", FormatChunk(kStereo16)).Chunk("data", Samples(64)).Build();
  auto withFormat = [](const PcmLayout& layout, uint16_t tag) {
    return RiffBuilder().Chunk("fmt ", FormatChunk(layout, tag)).Chunk("data", Samples(64)).Build();
  };
  std::vector<uint8_t> notRiff = good;
  notRiff[0] = 'X';
  std::vector<uint8_t> notWave = good;
  notWave[8] = 'X';
  const std::vector<uint8_t> shortFormat =
      RiffBuilder().Chunk("fmt ", std::vector<uint8_t>(14, 1)).Chunk("data", Samples(64)).Build();
  const std::vector<uint8_t> noData =
      RiffBuilder().Chunk("fmt ", FormatChunk(kStereo16)).Chunk("LIST", Samples(64)).Build();
  const std::vector<uint8_t> noFormat = RiffBuilder().Chunk("data", Samples(64)).Build();
  // Chunk sizes that would step past the end of the file, or wrap a 32-bit position
  // back into it.
  const std::vector<uint8_t> hugeChunkBeforeData = RiffBuilder()
                                                       .Chunk("fmt ", FormatChunk(kStereo16))
                                                       .Chunk("junk", Samples(16), 0xfffffff0u)
                                                       .Chunk("data", Samples(64))
                                                       .Build();
  const std::vector<uint8_t> hugeFormatChunk =
      RiffBuilder().Chunk("fmt ", FormatChunk(kStereo16), 0xfffffffeu).Chunk("data", Samples(64)).Build();

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"shorter than the RIFF header", std::vector<uint8_t>(good.begin(), good.begin() + 11)},
      {"cut inside the format", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"cut before data", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"not RIFF", notRiff},
      {"not WAVE", notWave},
      {"format chunk too short", shortFormat},
      {"no data chunk", noData},
      {"no format chunk", noFormat},
      {"ADPCM", withFormat(kStereo16, 2)},
      {"IEEE float", withFormat(PcmLayout{1, 32, 44100}, 3)},
      {"no channels", withFormat(PcmLayout{0, 16, 44100}, 1)},
      {"no sample rate", withFormat(PcmLayout{1, 16, 0}, 1)},
      {"no bits", withFormat(PcmLayout{1, 0, 44100}, 1)},
      {"chunk size past the end", hugeChunkBeforeData},
      {"format size past the end", hugeFormatChunk},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ParseWavHeader(c.bytes.data(), c.bytes.size())) << c.name;
  }
  EXPECT_FALSE(ParseWavHeader(nullptr, 100));
}

}  // namespace
}  // namespace vocilex

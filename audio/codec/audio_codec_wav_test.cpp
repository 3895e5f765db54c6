#include "audio/codec/audio_codec_wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio/codec/test_support.h"

namespace vocilex {
namespace {

using codec_test::LargestStep;
using codec_test::PcmLayout;
using codec_test::ReadAll;
using codec_test::RiffBuilder;
using codec_test::Rms;
using codec_test::SinePcm;
using codec_test::WavImage;
using codec_test::ZeroCrossingFrequency;

// A codec over an image that the test keeps alive, opened the way a file stream opens it.
struct OpenWav {
  explicit OpenWav(std::vector<uint8_t> image, bool loop = false) : bytes(std::move(image)) {
    attached = codec.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    codec.Reset();
    if (attached == AC_OK) initialised = codec.InitCodec();
    codec.SetLoop(loop);
  }
  std::vector<uint8_t> bytes;
  AudioCodecWav codec;
  ACErrorNum attached = AC_OK;
  ACErrorNum initialised = AC_OK;
};

std::vector<int16_t> AsSamples(const std::vector<uint8_t>& pcm16) {
  std::vector<int16_t> samples(pcm16.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(pcm16[2 * i] | (pcm16[2 * i + 1] << 8));
  }
  return samples;
}

TEST(AudioCodecWavTest, EngineFormatIsCopiedByteForByteInWholeBlocks) {
  const PcmLayout engine{1, 16, 44100};
  const std::vector<uint8_t> pcm = SinePcm(engine, 40000, 440.0, 0.8);
  OpenWav wav(WavImage(engine, pcm));
  ASSERT_EQ(wav.initialised, AC_OK);
  EXPECT_FALSE(wav.codec.needsConversion());

  uint32_t consumed = 0, produced = 0;
  for (uint32_t expected : {35280u, 35280u, 9440u}) {
    ASSERT_TRUE(wav.codec.DecodeBlock(consumed, produced));
    EXPECT_EQ(produced, expected);
    EXPECT_EQ(consumed, expected);
  }
  EXPECT_TRUE(wav.codec.IsEndOfData());

  wav.codec.Reset();
  EXPECT_EQ(ReadAll(wav.codec, 100000), AsSamples(pcm));
  EXPECT_TRUE(wav.codec.IsFinished());
}

TEST(AudioCodecWavTest, EveryPcmLayoutComesOutAtEngineRateWithItsPitchAndLevel) {
  // 11111 Hz gives a 400 ms slice that is no whole number of frames: the slice must be
  // rounded to whole frames, or everything after the first block is noise.
  for (uint16_t bits : {8, 16, 24, 32}) {
    for (uint16_t channels : {1, 2}) {
      for (uint32_t rate : {8000u, 11025u, 11111u, 22050u, 32000u, 44100u, 48000u, 96000u}) {
        const PcmLayout layout{channels, bits, rate};
        SCOPED_TRACE(::testing::Message() << bits << " bits, " << channels << " ch, " << rate << " Hz");
        const double seconds = 1.0;
        OpenWav wav(WavImage(layout, SinePcm(layout, static_cast<size_t>(rate * seconds), 1000.0, 0.5)));
        ASSERT_EQ(wav.initialised, AC_OK);
        if (wav.codec.needsConversion()) {
          EXPECT_EQ(wav.codec.sourceLength() % (channels * bits / 8), 0u);
        }
        if (bits == 16 && channels == 1 && rate == 22050) {
          EXPECT_EQ(wav.codec.sourceLength(), 17640u);
        }
        const std::vector<int16_t> out = ReadAll(wav.codec, 1000000);
        EXPECT_NEAR(static_cast<double>(out.size()), 44100.0 * seconds, 2.0);
        const size_t begin = out.size() / 10, end = out.size() - out.size() / 10;
        EXPECT_NEAR(ZeroCrossingFrequency(out, begin, end), 1000.0, 2.0);
        EXPECT_NEAR(Rms(out, begin, end), 0.5 / std::sqrt(2.0), 0.01);
      }
    }
  }
}

TEST(AudioCodecWavTest, FilesOfACommonToolPlay) {
  // The command-line tool writes the extensible format for 24 and 32 bits.
  testing::TempFolder dir;
  for (const char* bits : {"8", "16", "24", "32"}) {
    SCOPED_TRACE(bits);
    const std::filesystem::path path = dir.File(std::string(bits) + ".wav");
    ASSERT_TRUE(codec_test::RunProgram({"sox", "-n", "-r", "48000", "-c", "2", "-b", bits, path.string(), "synth",
                                        "0.5", "sine", "1000", "vol", "0.5"}));
    OpenWav wav(codec_test::ReadFile(path));
    ASSERT_EQ(wav.attached, AC_OK);
    ASSERT_EQ(wav.initialised, AC_OK);
    const std::vector<int16_t> out = ReadAll(wav.codec, 100000);
    EXPECT_NEAR(static_cast<double>(out.size()), 22050.0, 2.0);
    EXPECT_NEAR(ZeroCrossingFrequency(out, 2000, 20000), 1000.0, 2.0);
    EXPECT_NEAR(Rms(out, 2000, 20000), 0.5 / std::sqrt(2.0), 0.01);
  }
}

TEST(AudioCodecWavTest, StereoIsMixedDownToTheMeanOfTheChannels) {
  const PcmLayout layout{2, 16, 48000};
  OpenWav wav(WavImage(layout, SinePcm(layout, 24000, 1000.0, 0.8, /*otherSilent=*/true)));
  const std::vector<int16_t> out = ReadAll(wav.codec, 100000);
  ASSERT_GT(out.size(), 20000u);
  EXPECT_NEAR(Rms(out, 2000, 20000), 0.4 / std::sqrt(2.0), 0.01);
}

TEST(AudioCodecWavTest, EightBitSilenceStaysSilentToTheEnd) {
  // Unsigned 8-bit silence is 128; padding the last slice with 0 would end the sound in
  // a full-scale negative step.
  for (uint32_t rate : {22050u, 44100u}) {
    SCOPED_TRACE(rate);
    const PcmLayout layout{1, 8, rate};
    const size_t frames = 10000;  // not a whole number of slices
    OpenWav wav(WavImage(layout, std::vector<uint8_t>(frames, 128)));
    const std::vector<int16_t> out = ReadAll(wav.codec, 100000);
    EXPECT_NEAR(static_cast<double>(out.size()), frames * 44100.0 / rate, 1.0);
    EXPECT_EQ(LargestStep(out, 0, out.size()), 0);
    for (int16_t s : out) ASSERT_EQ(s, 0);
  }
}

TEST(AudioCodecWavTest, LoopingRunsOnWithoutGapOrClick) {
  // 100 ms holding exactly 50 periods of 500 Hz: looped, it is one continuous sine.
  for (const PcmLayout layout :
       {PcmLayout{1, 16, 44100}, PcmLayout{1, 16, 22050}, PcmLayout{2, 8, 44100}, PcmLayout{2, 24, 48000}}) {
    SCOPED_TRACE(::testing::Message() << layout.bits << " bits, " << layout.channels << " ch, " << layout.rate
                                      << " Hz");
    OpenWav wav(WavImage(layout, SinePcm(layout, layout.rate / 10, 500.0, 0.5)), /*loop=*/true);
    ASSERT_EQ(wav.initialised, AC_OK);
    const std::vector<int16_t> out = ReadAll(wav.codec, 44100);
    ASSERT_EQ(out.size(), 44100u);
    EXPECT_FALSE(wav.codec.IsFinished());
    const size_t settled = 2000;  // the converter's start-up
    EXPECT_NEAR(ZeroCrossingFrequency(out, settled, out.size()), 500.0, 0.5);
    EXPECT_NEAR(Rms(out, settled, out.size()), 0.5 / std::sqrt(2.0), 0.01);
    // A sine of 500 Hz at half scale moves at most 2 pi 500 / 44100 * 16384 = 1167 per
    // sample, plus the source's rounding (two steps of 256 in 8-bit files); a gap or a
    // jump at the loop point would exceed it.
    const int allowed = 1200 + (layout.bits == 8 ? 512 : 0);
    EXPECT_LT(LargestStep(out, settled, out.size()), allowed);
  }
}

TEST(AudioCodecWavTest, NonLoopingSoundEndsAndResetStartsItAgain) {
  for (uint32_t rate : {44100u, 22050u}) {
    SCOPED_TRACE(rate);
    const PcmLayout layout{1, 16, rate};
    OpenWav wav(WavImage(layout, SinePcm(layout, rate / 10, 300.0, 0.5)));
    const std::vector<int16_t> first = ReadAll(wav.codec, 4 * 882);
    const size_t total = ReadAll(wav.codec, 100000).size() + first.size();
    EXPECT_EQ(total, 4410u);
    EXPECT_TRUE(wav.codec.IsFinished());

    // A read past the end delivers nothing and zeroes the destination.
    int16_t tail[100];
    std::fill(std::begin(tail), std::end(tail), int16_t{7});
    uint32_t bytesRead = 99;
    EXPECT_EQ(wav.codec.Read(tail, sizeof tail, bytesRead), AC_OK);
    EXPECT_EQ(bytesRead, 0u);
    for (int16_t s : tail) EXPECT_EQ(s, 0);

    wav.codec.Reset();
    EXPECT_FALSE(wav.codec.IsFinished());
    EXPECT_EQ(ReadAll(wav.codec, 4 * 882), first);
  }
}

TEST(AudioCodecWavTest, ShortReadAtTheEndReportsWhatWasThereAndZeroesTheRest) {
  const PcmLayout engine{1, 16, 44100};
  OpenWav wav(WavImage(engine, std::vector<uint8_t>(500, 0x11)));
  int16_t buffer[1000];
  std::fill(std::begin(buffer), std::end(buffer), int16_t{-1});
  uint32_t bytesRead = 0;
  ASSERT_EQ(wav.codec.Read(buffer, 2000, bytesRead), AC_OK);
  EXPECT_EQ(bytesRead, 500u);
  EXPECT_EQ(buffer[249], 0x1111);
  EXPECT_EQ(buffer[250], 0);
  EXPECT_EQ(buffer[999], 0);
}

TEST(AudioCodecWavTest, LoopingSoundWithoutSamplesFinishesInsteadOfSpinning) {
  // An empty data chunk (followed by another chunk), and data too short for one frame,
  // in the copying and in the converting path.
  const PcmLayout engine{1, 16, 44100};
  const PcmLayout stereo{2, 16, 22050};
  const std::vector<std::vector<uint8_t>> images = {
      RiffBuilder().Chunk("fmt ", codec_test::FormatChunk(engine)).Chunk("data", {}).Chunk("LIST", {1, 2}).Build(),
      RiffBuilder().Chunk("fmt ", codec_test::FormatChunk(stereo)).Chunk("data", {}).Chunk("LIST", {1, 2}).Build(),
      WavImage(engine, {0x55}),
      WavImage(stereo, {1, 2, 3}),
  };
  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    OpenWav wav(images[i], /*loop=*/true);
    ASSERT_EQ(wav.attached, AC_OK);
    ASSERT_EQ(wav.initialised, AC_OK);
    EXPECT_TRUE(wav.codec.Prefetch());
    int16_t buffer[882];
    uint32_t bytesRead = 1;
    EXPECT_EQ(wav.codec.Read(buffer, sizeof buffer, bytesRead), AC_OK);
    EXPECT_EQ(bytesRead, 0u);
    EXPECT_TRUE(wav.codec.IsFinished());
  }
}

TEST(AudioCodecWavTest, ReportsFormatsItCannotPlay) {
  // Not a PCM WAV at all: nothing stays attached.
  OpenWav adpcm(RiffBuilder()
                    .Chunk("fmt ", codec_test::FormatChunk(PcmLayout{1, 16, 44100}, 2))
                    .Chunk("data", std::vector<uint8_t>(64))
                    .Build());
  EXPECT_EQ(adpcm.attached, AC_ERR_FORMAT);
  EXPECT_EQ(adpcm.codec.GetSize(), 0u);

  // PCM, but a layout that cannot be converted.
  for (const PcmLayout layout :
       {PcmLayout{1, 12, 44100}, PcmLayout{9, 16, 44100}, PcmLayout{1, 16, 500}, PcmLayout{2, 16, 1000000}}) {
    SCOPED_TRACE(::testing::Message() << layout.bits << " bits, " << layout.channels << " ch, " << layout.rate
                                      << " Hz");
    std::vector<uint8_t> image =
        RiffBuilder().Chunk("fmt ", codec_test::FormatChunk(layout)).Chunk("data", std::vector<uint8_t>(64)).Build();
    OpenWav wav(image);
    ASSERT_EQ(wav.attached, AC_OK);
    EXPECT_EQ(wav.initialised, AC_ERR_UNSUPPORTED);
    EXPECT_FALSE(wav.codec.IsInit());
  }
}

TEST(AudioCodecWavTest, ReadBeforeInitDeliversNothing) {
  const PcmLayout engine{1, 16, 44100};
  std::vector<uint8_t> image = WavImage(engine, std::vector<uint8_t>(100, 1));
  AudioCodecWav codec;
  ASSERT_EQ(codec.Attach(image.data(), static_cast<uint32_t>(image.size())), AC_OK);
  int16_t buffer[10] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  uint32_t bytesRead = 3;
  EXPECT_EQ(codec.Read(buffer, sizeof buffer, bytesRead), AC_OK);
  EXPECT_EQ(bytesRead, 0u);
  EXPECT_EQ(buffer[0], 5);
}

}  // namespace
}  // namespace vocilex

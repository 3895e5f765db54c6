#include "audio/codec/audio_codec_mp3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "audio/codec/test_support.h"

#include "audio/codec/rate_missed_by_scan_mp3.inc"

namespace vocilex {
namespace {

using codec_test::PcmLayout;
using codec_test::ReadAll;
using codec_test::ReadFile;
using codec_test::Rms;
using codec_test::SinePcm;
using codec_test::WavImage;
using codec_test::ZeroCrossingFrequency;
using testing::TempFolder;

struct OpenMp3 {
  explicit OpenMp3(std::vector<uint8_t> image, bool loop = false) : bytes(std::move(image)) {
    codec.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    codec.Reset();
    codec.InitCodec();
    codec.SetLoop(loop);
  }
  std::vector<uint8_t> bytes;
  AudioCodecMp3 codec;
};

// One second of 1000 Hz at half scale, encoded once per rate and channel count. In the
// stereo files the right channel is silent, so the mono mix has half the level.
class AudioCodecMp3Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    for (uint32_t rate : kRates) {
      for (uint16_t channels : {1, 2}) {
        const PcmLayout layout{channels, 16, rate};
        const std::filesystem::path wav = folder_->File("in.wav");
        codec_test::WriteFile(wav, WavImage(layout, SinePcm(layout, rate, 1000.0, 0.5, true)));
        const std::filesystem::path mp3 = folder_->File(std::to_string(rate) + "_" + std::to_string(channels) + ".mp3");
        ASSERT_TRUE(codec_test::EncodeMp3(wav, mp3, channels == 2, rate)) << mp3;
      }
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::vector<uint8_t> Fixture(uint32_t rate, uint16_t channels) {
    return ReadFile(folder_->File(std::to_string(rate) + "_" + std::to_string(channels) + ".mp3"));
  }

  static constexpr uint32_t kRates[] = {22050, 32000, 44100, 48000};
  static TempFolder* folder_;
};
TempFolder* AudioCodecMp3Test::folder_ = nullptr;

TEST_F(AudioCodecMp3Test, DecodesEveryRateToEngineRateWithItsPitchAndLevel) {
  for (uint32_t rate : kRates) {
    for (uint16_t channels : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << rate << " Hz, " << channels << " ch");
      OpenMp3 mp3(Fixture(rate, channels));
      ASSERT_TRUE(mp3.codec.IsInit());
      const std::vector<int16_t> out = ReadAll(mp3.codec, 1000000);
      EXPECT_TRUE(mp3.codec.IsFinished());
      // The encoder's delay and padding are cut off: the sound is as long as its source.
      EXPECT_NEAR(static_cast<double>(out.size()), 44100.0, 2.0);
      const double level = (channels == 2 ? 0.25 : 0.5) / std::sqrt(2.0);
      EXPECT_NEAR(ZeroCrossingFrequency(out, 8000, 40000), 1000.0, 2.0);
      EXPECT_NEAR(Rms(out, 8000, 40000), level, level * 0.06);
    }
  }
}

TEST_F(AudioCodecMp3Test, FilesJoinedAtDifferentRatesPlayWhole) {
  // Short parts at two rates, many joins within one decoded block: each part is
  // converted from its own rate and none of it is lost.
  TempFolder dir;
  std::vector<uint8_t> joined;
  std::vector<uint8_t> parts[2];
  const uint32_t rates[2] = {22050, 48000};
  for (int i = 0; i < 2; ++i) {
    const PcmLayout layout{1, 16, rates[i]};
    codec_test::WriteFile(dir.File("part.wav"), WavImage(layout, SinePcm(layout, rates[i] / 20, 1000.0, 0.5)));
    ASSERT_TRUE(codec_test::EncodeMp3(dir.File("part.wav"), dir.File("part.mp3"), false, rates[i]));
    parts[i] = ReadFile(dir.File("part.mp3"));
  }
  const int joins = 20;
  for (int i = 0; i < joins; ++i) {
    for (const std::vector<uint8_t>& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  }
  OpenMp3 mp3(std::move(joined));
  const std::vector<int16_t> out = ReadAll(mp3.codec, 10000000);
  EXPECT_TRUE(mp3.codec.IsFinished());
  EXPECT_NEAR(static_cast<double>(out.size()), 2 * joins * 2205.0, 2.0 * joins);
  EXPECT_NEAR(Rms(out, 2000, out.size() - 2000), 0.5 / std::sqrt(2.0), 0.05);
}

TEST_F(AudioCodecMp3Test, LoopingRepeatsTheSoundAndResetStartsAgain) {
  OpenMp3 mp3(Fixture(22050, 1), /*loop=*/true);
  const std::vector<int16_t> first = ReadAll(mp3.codec, 4 * 882);
  const std::vector<int16_t> out = ReadAll(mp3.codec, 3 * 44100);
  ASSERT_EQ(out.size(), 3u * 44100u);
  EXPECT_FALSE(mp3.codec.IsFinished());
  EXPECT_GT(Rms(out, 2 * 44100, 3 * 44100), 0.3);  // still the sine, two loops later

  mp3.codec.Reset();
  const std::vector<int16_t> again = ReadAll(mp3.codec, 4 * 882);
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(again[i], first[i]) << i;

  // Played once, the sound ends; after a reset it plays the same again.
  OpenMp3 once(Fixture(48000, 2));
  const std::vector<int16_t> whole = ReadAll(once.codec, 1000000);
  EXPECT_TRUE(once.codec.IsFinished());
  once.codec.Reset();
  EXPECT_FALSE(once.codec.IsFinished());
  EXPECT_EQ(ReadAll(once.codec, 1000000), whole);
}

TEST_F(AudioCodecMp3Test, LoopingIsGaplessAtTheLoopPoint) {
  // One second holding exactly 441 periods: looped, one continuous sine, once the
  // encoder's delay and padding are cut off at every pass.
  for (uint32_t rate : {44100u, 22050u}) {
    SCOPED_TRACE(rate);
    const PcmLayout layout{1, 16, rate};
    TempFolder dir;
    codec_test::WriteFile(dir.File("loop.wav"), WavImage(layout, SinePcm(layout, rate, 441.0, 0.5)));
    ASSERT_TRUE(codec_test::EncodeMp3(dir.File("loop.wav"), dir.File("loop.mp3"), false, rate));
    OpenMp3 mp3(ReadFile(dir.File("loop.mp3")), /*loop=*/true);
    const std::vector<int16_t> out = ReadAll(mp3.codec, 3 * 44100);
    ASSERT_EQ(out.size(), 3u * 44100u);
    // Every window of 10 ms around the two loop points carries the full level...
    for (size_t begin = 40000; begin + 441 <= 3 * 44100 - 40000; begin += 147) {
      ASSERT_NEAR(Rms(out, begin, begin + 441), 0.5 / std::sqrt(2.0), 0.03) << begin;
    }
    // ...and the sine runs on without a jump: at half scale 441 Hz moves at most
    // 2 pi 441 / 44100 * 16384 = 1029 per sample.
    EXPECT_LT(codec_test::LargestStep(out, 40000, 3 * 44100 - 40000), 1300);
    EXPECT_NEAR(ZeroCrossingFrequency(out, 40000, 3 * 44100 - 40000), 441.0, 0.2);
  }
}

TEST_F(AudioCodecMp3Test, FileCutInsideAFrameEndsWithTheFramesThatDecoded) {
  std::vector<uint8_t> bytes = Fixture(44100, 1);
  bytes.resize(bytes.size() / 2 + 101);
  OpenMp3 mp3(std::move(bytes));
  const std::vector<int16_t> out = ReadAll(mp3.codec, 1000000);
  EXPECT_TRUE(mp3.codec.IsFinished());
  EXPECT_NEAR(static_cast<double>(out.size()), 22050.0, 3000.0);
  EXPECT_NEAR(ZeroCrossingFrequency(out, 4000, out.size() - 2000), 1000.0, 2.0);
}

TEST_F(AudioCodecMp3Test, FullScaleIsLimitedSymmetrically) {
  // A full-scale square wave overshoots after encoding; the decoder limits both
  // directions to 32767, never to -32768.
  const PcmLayout layout{1, 16, 44100};
  std::vector<uint8_t> pcm;
  for (int i = 0; i < 22050; ++i) {
    const uint16_t value = (i / 110) % 2 == 0 ? 32767 : static_cast<uint16_t>(-32767);
    pcm.push_back(static_cast<uint8_t>(value));
    pcm.push_back(static_cast<uint8_t>(value >> 8));
  }
  TempFolder dir;
  codec_test::WriteFile(dir.File("square.wav"), WavImage(layout, pcm));
  ASSERT_TRUE(codec_test::EncodeMp3(dir.File("square.wav"), dir.File("square.mp3"), false, 44100));
  OpenMp3 mp3(ReadFile(dir.File("square.mp3")));
  const std::vector<int16_t> out = ReadAll(mp3.codec, 1000000);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32767);
}

TEST_F(AudioCodecMp3Test, ARateTheHeaderScanMissedFindsRoomForItsBlocks) {
  // The missed rate's converter is set up while blocks of the other rate are queued; a block
  // that found no room in the queue was lost, and a looping sound was decoded for ever.
  OpenMp3 mp3(std::vector<uint8_t>(std::begin(kRateMissedByScan), std::end(kRateMissedByScan)), true);
  const std::vector<int16_t> out = ReadAll(mp3.codec, 100000);
  EXPECT_EQ(out.size(), 100000u);
  EXPECT_FALSE(mp3.codec.IsFinished());
}

TEST_F(AudioCodecMp3Test, DataWithoutAFrameEndsAtOnceAlsoWhenLooping) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    OpenMp3 mp3(std::vector<uint8_t>(100000, 0), loop);
    EXPECT_TRUE(mp3.codec.Prefetch());
    int16_t buffer[882];
    uint32_t bytesRead = 1;
    EXPECT_EQ(mp3.codec.Read(buffer, sizeof buffer, bytesRead), AC_OK);
    EXPECT_EQ(bytesRead, 0u);
    EXPECT_TRUE(mp3.codec.IsFinished());
  }
}

}  // namespace
}  // namespace vocilex

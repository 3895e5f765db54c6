#include "audio/codec/audio_file_stream.h"

#include <gtest/gtest.h>

#include "audio/codec/media_format.h"
#include "audio/codec/sample_mix.h"
#include "audio/codec/test_support.h"

namespace vocilex {
namespace {

using codec_test::PcmLayout;
using codec_test::SinePcm;
using codec_test::WavImage;
using codec_test::WriteFile;
using testing::TempFolder;

const PcmLayout kEngine{1, 16, 44100};

std::vector<uint8_t> Constant(int16_t value, size_t count) {
  std::vector<uint8_t> pcm;
  for (size_t i = 0; i < count; ++i) {
    pcm.push_back(static_cast<uint8_t>(value));
    pcm.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
  }
  return pcm;
}

TEST(MediaFormatTest, ExtensionsDecideTheDecoder) {
  const struct {
    const char* path;
    uint16_t tag;
  } cases[] = {
      {"a/b/sound.wav", 1}, {"SOUND.WAV", 1}, {"x.Mp3", 85}, {"x.mp3", 85},
      {"x.wave", 0},        {"x.mp", 0},      {"wav", 0},    {"dir.mp3/x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GetMediaFormatFromPath(c.path), c.tag) << c.path;
  EXPECT_EQ(GetMediaExtension(1), ".wav");
  EXPECT_EQ(GetMediaExtension(85), ".mp3");
  EXPECT_EQ(GetMediaExtension(2), "");
  EXPECT_NE(CreateAudioCodec(1), nullptr);
  EXPECT_NE(CreateAudioCodec(85), nullptr);
  EXPECT_EQ(CreateAudioCodec(2), nullptr);
}

TEST(AudioFileStreamTest, OpenReportsWhatIsWrongWithAFile) {
  TempFolder dir;
  WriteFile(dir.File("good.wav"), WavImage(kEngine, Constant(1000, 100)));
  WriteFile(dir.File("empty.wav"), {});
  WriteFile(dir.File("text.wav"),
            std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'});
  WriteFile(dir.File("twelve.wav"), WavImage(PcmLayout{1, 12, 44100}, std::vector<uint8_t>(64)));
  WriteFile(dir.File("sound.wave"), WavImage(kEngine, Constant(1000, 100)));
  const std::vector<uint8_t> good = WavImage(kEngine, Constant(1000, 100));
  WriteFile(dir.File("cut.wav"), std::vector<uint8_t>(good.begin(), good.begin() + 30));
  WriteFile(dir.File("huge-chunk.wav"), codec_test::RiffBuilder()
                                            .Chunk("fmt ", codec_test::FormatChunk(kEngine))
                                            .Chunk("junk", {1, 2, 3, 4}, 0xfffffff0u)
                                            .Chunk("data", Constant(1000, 100))
                                            .Build());
  std::vector<uint8_t> noise(4096);
  uint32_t seed = 12345;
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  WriteFile(dir.File("noise.wav"), noise);
  WriteFile(dir.File("noise.mp3"), noise);  // MP3 has no header to check: it opens and plays noise or nothing
  const struct {
    const char* name;
    ACErrorNum result;
  } cases[] = {
      {"good.wav", AC_OK},
      {"missing.wav", AC_ERR_OPEN},
      {"empty.wav", AC_ERR_OPEN},
      {"text.wav", AC_ERR_FORMAT},
      {"twelve.wav", AC_ERR_FORMAT},
      {"cut.wav", AC_ERR_FORMAT},
      {"huge-chunk.wav", AC_ERR_FORMAT},
      {"noise.wav", AC_ERR_FORMAT},
      {"noise.mp3", AC_OK},
      {"sound.wave", AC_ERR_UNSUPPORTED},
      {"missing.ogg", AC_ERR_UNSUPPORTED},  // judged by the name before any opening
  };
  for (const auto& c : cases) {
    AudioFileStream stream;
    EXPECT_EQ(stream.OpenMediaFile(dir.File(c.name)), c.result) << c.name;
    EXPECT_EQ(stream.isOpen(), c.result == AC_OK) << c.name;
    EXPECT_EQ(CheckMediaFile(dir.File(c.name)), c.result) << c.name;
  }
}

TEST(AudioFileStreamTest, OpeningAnotherFileClosesTheFirstEvenWhenItFails) {
  TempFolder dir;
  WriteFile(dir.File("one.wav"), WavImage(kEngine, Constant(1000, 100)));
  AudioFileStream stream;
  ASSERT_EQ(stream.OpenMediaFile(dir.File("one.wav")), AC_OK);
  EXPECT_EQ(stream.name(), "one.wav");
  EXPECT_EQ(stream.OpenMediaFile(dir.File("missing.wav")), AC_ERR_OPEN);
  EXPECT_FALSE(stream.isOpen());
  EXPECT_EQ(stream.name(), "");
  EXPECT_TRUE(stream.IsFinished());
  EXPECT_FALSE(stream.IsPlaying());
  int16_t mix[10] = {};
  stream.MixInto(mix, 10);  // nothing to mix, nothing to crash
  EXPECT_EQ(mix[0], 0);
}

TEST(AudioFileStreamTest, MixesAtItsVolumeAndSaturates) {
  TempFolder dir;
  WriteFile(dir.File("plus.wav"), WavImage(kEngine, Constant(20000, 1000)));
  WriteFile(dir.File("odd.wav"), WavImage(kEngine, Constant(-301, 1000)));
  WriteFile(dir.File("minus.wav"), WavImage(kEngine, Constant(-20000, 1000)));
  const struct {
    const char* file;
    uint16_t volume;
    int16_t before, after;
  } cases[] = {
      {"plus.wav", 100, 20000, 32767},                               // saturates upwards
      {"minus.wav", 100, -20000, -32768},                            // and downwards
      {"plus.wav", 50, 100, 10100},       {"odd.wav", 50, 0, -150},  // truncated toward zero
      {"plus.wav", 0, 123, 123},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.file << " at " << c.volume);
    AudioFileStream stream;
    ASSERT_EQ(stream.OpenMediaFile(dir.File(c.file)), AC_OK);
    stream.volume = c.volume;
    int16_t mix[1000];
    std::fill(std::begin(mix), std::end(mix), c.before);
    stream.MixInto(mix, 400);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(mix[i], c.after) << i;
    // The samples are consumed even when they add nothing: 600 are left.
    EXPECT_FALSE(stream.IsFinished());
    stream.MixInto(mix, 600);
    EXPECT_TRUE(stream.IsFinished());
  }
}

TEST(AudioFileStreamTest, FinishedStreamIsSkippedUntilReset) {
  TempFolder dir;
  WriteFile(dir.File("short.wav"), WavImage(kEngine, Constant(1000, 300)));
  AudioFileStream stream;
  ASSERT_EQ(stream.OpenMediaFile(dir.File("short.wav")), AC_OK);
  int16_t mix[500] = {};
  stream.MixInto(mix, 500);
  EXPECT_EQ(mix[299], 1000);
  EXPECT_EQ(mix[300], 0);
  EXPECT_FALSE(stream.IsPlaying());

  std::fill(std::begin(mix), std::end(mix), int16_t{0});
  stream.MixInto(mix, 500);
  EXPECT_EQ(mix[0], 0);

  stream.Reset();
  EXPECT_TRUE(stream.IsPlaying());
  stream.MixInto(mix, 500);
  EXPECT_EQ(mix[0], 1000);

  stream.Reset();
  stream.playing = false;
  EXPECT_FALSE(stream.IsPlaying());
}

TEST(AudioFileStreamTest, LoopingFileStreamKeepsPlaying) {
  TempFolder dir;
  WriteFile(dir.File("loop.wav"), WavImage(kEngine, SinePcm(kEngine, 441, 100.0, 0.5)));
  AudioFileStream stream;
  ASSERT_EQ(stream.OpenMediaFile(dir.File("loop.wav")), AC_OK);
  stream.SetLoop(true);
  int16_t mix[882];
  for (int i = 0; i < 50; ++i) {
    std::fill(std::begin(mix), std::end(mix), int16_t{0});
    stream.MixInto(mix, 882);
    ASSERT_TRUE(stream.IsPlaying()) << i;
  }
  // 441 samples hold one period of 100 Hz; every buffer of 882 holds two whole periods.
  EXPECT_EQ(mix[0], 0);
  EXPECT_EQ(mix[441], 0);
  EXPECT_GT(mix[110], 16000);
}

TEST(SampleMixTest, ScaleVolumeTruncatesTowardZero) {
  int16_t samples[] = {3, -3, 32767, -32768, 101};
  ScaleVolume(samples, 5, 50);
  EXPECT_EQ(samples[0], 1);
  EXPECT_EQ(samples[1], -1);
  EXPECT_EQ(samples[2], 16383);
  EXPECT_EQ(samples[3], -16384);
  EXPECT_EQ(samples[4], 50);
  int16_t loud[] = {32767, -32768};
  ScaleVolume(loud, 2, 250);  // above 100 counts as 100
  EXPECT_EQ(loud[0], 32767);
  EXPECT_EQ(loud[1], -32768);
}

}  // namespace
}  // namespace vocilex

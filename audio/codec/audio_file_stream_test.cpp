/*
 * Checks how a sound file is recognised, opened and mixed, from raw bytes up to AudioFileStream.
 * Helpers build samples, MPEG frames, tags and noise in memory. The format tests hand such bytes
 * to the content detection, while the stream tests write them to a temporary folder and open them
 * by path. Opening must come first, since a stream without a decoder counts as finished and mixes
 * nothing. Constant sample values make a sum, a cut-off or a leftover visible at a single index.
 */
#include "audio/codec/audio_file_stream.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "audio/codec/media_format.h"
#include "audio/codec/mpeg_frame_sync.h"
#include "audio/codec/sample_mix.h"
#include "audio/codec/test_support.h"

namespace vocilex {
namespace {

using codec_test::FormatChunk;
using codec_test::PcmLayout;
using codec_test::RiffBuilder;
using codec_test::SinePcm;
using codec_test::WavImage;
using codec_test::WriteFile;
using testing::TempFolder;

const PcmLayout kEngine{1, 16, 44100};

// Samples are written low byte first, as WAV stores them. The cast to uint16_t before the shift
// gives the high byte of the two's complement pattern: -301 is 0xFED3 and becomes 0xD3, 0xFE.
std::vector<uint8_t> Constant(int16_t value, size_t count) {
  std::vector<uint8_t> pcm;
  for (size_t i = 0; i < count; ++i) {
    pcm.push_back(static_cast<uint8_t>(value));
    pcm.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
  }
  return pcm;
}

// Only a dot and extension at the end of the path count, in upper or lower case: "wav" has no dot,
// and in "dir.mp3/x" the extension belongs to the folder. Tag 2 has neither an extension nor a
// decoder; OpenSoundBytes turns such a null decoder into AC_ERR_UNSUPPORTED.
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

// Frames of MPEG 1 layer 3 at 128 kbit/s and 44100 Hz (417 bytes each), the header and silence.
std::vector<uint8_t> MpegFrames(int count, uint8_t sampleRateBits = 0x90) {
  // A layer 3 frame of MPEG 1 takes 144 * bit rate / sample rate bytes, rounded down: 144 * 128000
  // / 44100 gives 417, and at 48000 Hz exactly 384. The length must match the header, or the next
  // frame would not start where a reader expects it.
  std::vector<uint8_t> frame(sampleRateBits == 0x90 ? 417 : 384);  // 0x94: 48000 Hz
  frame[0] = 0xFF;
  frame[1] = 0xFB;
  frame[2] = sampleRateBits;
  std::vector<uint8_t> frames;
  for (int i = 0; i < count; ++i) frames.insert(frames.end(), frame.begin(), frame.end());
  return frames;
}

std::vector<uint8_t> Joined(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// An ID3v2 tag of body bytes (its size "synchsafe", seven bits to a byte), with a footer when asked.
std::vector<uint8_t> Id3v2Tag(size_t body, bool footer = false) {
  // The size field counts the body alone, without the ten bytes of header or the ten of footer.
  // For a body of 300 the four size bytes are 0, 0, 2, 44, since 2 * 128 + 44 = 300. A reader that
  // forgets the footer lands ten bytes early.
  std::vector<uint8_t> tag = {'I', 'D', '3', 4, 0, static_cast<uint8_t>(footer ? 0x10 : 0)};
  for (int shift : {21, 14, 7, 0}) tag.push_back(static_cast<uint8_t>((body >> shift) & 0x7f));
  tag.resize(tag.size() + body + (footer ? 10 : 0), 0xFF);  // 0xFF bytes: no frame may be taken from them
  return tag;
}

// The fixed seed yields the same bytes on every run, so a failure can be repeated. The top byte is
// taken because the low bits of such a generator repeat after short periods; the unsigned
// multiplication wraps by definition.
std::vector<uint8_t> Noise(size_t size) {
  std::vector<uint8_t> noise(size);
  uint32_t seed = 12345;
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  return noise;
}

TEST(MediaFormatTest, TheContentDecidesTheDecoder) {
  const std::vector<uint8_t> wav = WavImage(kEngine, Constant(1000, 100));
  // The bytes 0xFF 0xE0 carry the eleven set bits of an MPEG sync, but their layer bits hold the
  // reserved value. A search for the sync bits alone would stop here.
  std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  jpeg = Joined(jpeg, Noise(8000));
  std::vector<uint8_t> oneHeaderInNoise = Noise(8000);
  // Only the four header bytes are planted, so no second header follows at the distance the first
  // one implies. The temporary vector lives until the end of the statement, long enough for the
  // copy.
  std::copy_n(MpegFrames(1).begin(), 4, oneHeaderInNoise.begin() + 100);
  std::vector<uint8_t> id3v1(128, 0);
  id3v1[0] = 'T', id3v1[1] = 'A', id3v1[2] = 'G';
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    uint16_t tag;
  } cases[] = {
      {"WAV", wav, 1},
      {"RIFF/WAVE of another format (the WAV decoder refuses it)",
       RiffBuilder().Chunk("fmt ", FormatChunk(kEngine, 85)).Build(), 1},
      {"frames", MpegFrames(8), 85},
      {"frames behind ID3v2 tags, one with a footer", Joined(Joined(Id3v2Tag(300), Id3v2Tag(20, true)), MpegFrames(8)),
       85},
      {"frames behind padding", Joined(std::vector<uint8_t>(5000, 0), MpegFrames(8)), 85},
      {"two frames that are the whole sound", MpegFrames(2), 85},
      {"three frames and an ID3v1 tag", Joined(MpegFrames(3), id3v1), 85},
      {"one frame", MpegFrames(1), 0},
      {"frames that disagree on the rate", Joined(Joined(MpegFrames(2), MpegFrames(2, 0x94)), MpegFrames(1)), 0},
      {"frames beyond the search", Joined(std::vector<uint8_t>(kMpegSyncSearchBytes + 1, 0), MpegFrames(8)), 0},
      {"an ID3v2 tag alone", Id3v2Tag(300), 0},
      {"noise", Noise(65536), 0},
      {"one frame header in noise", oneHeaderInNoise, 0},
      {"a JPEG picture", jpeg, 0},
      {"too short", {'R', 'I', 'F', 'F'}, 0},
  };
  // Two frames pass when they reach the end of the data, yet the same two fail when frames of
  // another rate follow. The padding case of kMpegSyncSearchBytes + 1 puts the first frame just
  // out of the search's reach.
  for (const auto& c : cases) EXPECT_EQ(GetMediaFormatFromContent(c.bytes.data(), c.bytes.size()), c.tag) << c.what;
}

TEST(MediaFormatTest, MpegAudioOfEveryVersionIsRecognised) {
  TempFolder dir;
  for (const uint32_t rate : {44100u, 22050u, 8000u}) {  // MPEG 1, 2 and 2.5
    const PcmLayout layout{1, 16, rate};
    WriteFile(dir.File("in.wav"), WavImage(layout, SinePcm(layout, rate / 2, 440.0, 0.5)));
    ASSERT_TRUE(codec_test::EncodeMp3(dir.File("in.wav"), dir.File("out.mp3"), false, rate));
    const std::vector<uint8_t> mp3 = codec_test::ReadFile(dir.File("out.mp3"));
    EXPECT_EQ(GetMediaFormatFromContent(mp3.data(), mp3.size()), 85) << rate;
  }
}

TEST(AudioFileStreamTest, OpenReportsWhatIsWrongWithAFile) {
  TempFolder dir;
  WriteFile(dir.File("good.wav"), WavImage(kEngine, Constant(1000, 100)));
  WriteFile(dir.File("empty.wav"), {});
  WriteFile(dir.File("text.wav"),
            std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'});
  // Twelve bits pass Attach and are refused by InitCodec as unsupported; OpenSoundBytes reports
  // any failure of InitCodec as AC_ERR_FORMAT.
  WriteFile(dir.File("twelve.wav"), WavImage(PcmLayout{1, 12, 44100}, std::vector<uint8_t>(64)));
  WriteFile(dir.File("sound.wave"), WavImage(kEngine, Constant(1000, 100)));
  WriteFile(dir.File("wav.mp3"), WavImage(kEngine, Constant(1000, 100)));
  const std::vector<uint8_t> good = WavImage(kEngine, Constant(1000, 100));
  // The RIFF header takes 12 bytes and a PCM format chunk at least 24 more, so 30 bytes cannot
  // hold a complete format, let alone samples.
  WriteFile(dir.File("cut.wav"), std::vector<uint8_t>(good.begin(), good.begin() + 30));
  // The junk chunk holds four bytes but claims 0xfffffff0. Added to an offset in 32 bits, that
  // size would wrap round, so the intact data chunk behind it must not make the file playable.
  WriteFile(dir.File("huge-chunk.wav"), codec_test::RiffBuilder()
                                            .Chunk("fmt ", codec_test::FormatChunk(kEngine))
                                            .Chunk("junk", {1, 2, 3, 4}, 0xfffffff0u)
                                            .Chunk("data", Constant(1000, 100))
                                            .Build());
  WriteFile(dir.File("noise.wav"), Noise(4096));
  WriteFile(dir.File("noise.mp3"), Noise(4096));
  // Above the limit by one byte; sparse, so it costs no disk.
  WriteFile(dir.File("too-large.wav"), good);
  ASSERT_EQ(::truncate(dir.File("too-large.wav").c_str(), static_cast<off_t>(kMaxSoundFileBytes + 1)), 0);
  const struct {
    const char* name;
    ACErrorNum result;
  } cases[] = {
      {"good.wav", AC_OK},          {"missing.wav", AC_ERR_OPEN},
      {"empty.wav", AC_ERR_OPEN},   {"too-large.wav", AC_ERR_OPEN},
      {"text.wav", AC_ERR_FORMAT},  {"twelve.wav", AC_ERR_FORMAT},
      {"cut.wav", AC_ERR_FORMAT},   {"huge-chunk.wav", AC_ERR_FORMAT},
      {"noise.wav", AC_ERR_FORMAT}, {"noise.mp3", AC_ERR_FORMAT},
      {"sound.wave", AC_OK},  // the content decides, not the name
      {"wav.mp3", AC_OK},
  };
  // The open flag has to agree with the result, because OpenSoundBytes sets it only after the
  // first blocks are decoded and closes the stream on any failure.
  for (const auto& c : cases) {
    AudioFileStream stream;
    EXPECT_EQ(stream.OpenMediaFile(dir.File(c.name)), c.result) << c.name;
    EXPECT_EQ(stream.isOpen(), c.result == AC_OK) << c.name;
    EXPECT_EQ(CheckMediaFile(dir.File(c.name)), c.result) << c.name;
  }
  // A WAV named .mp3 plays its samples, not its bytes decoded as MPEG.
  AudioFileStream stream;
  ASSERT_EQ(stream.OpenMediaFile(dir.File("wav.mp3")), AC_OK);
  int16_t mix[100] = {};
  stream.MixInto(mix, 100);
  EXPECT_EQ(mix[0], 1000);
  EXPECT_EQ(mix[99], 1000);
}

TEST(AudioFileStreamTest, OpeningAnotherFileClosesTheFirstEvenWhenItFails) {
  TempFolder dir;
  WriteFile(dir.File("one.wav"), WavImage(kEngine, Constant(1000, 100)));
  AudioFileStream stream;
  ASSERT_EQ(stream.OpenMediaFile(dir.File("one.wav")), AC_OK);
  EXPECT_EQ(stream.name(), "one.wav");
  // OpenMediaFile closes the stream before it reads the new file, so even a missing file leaves no
  // decoder, name or position of the first sound behind.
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
  // At 50 percent, 20000 becomes 10000 and lands on 100 as 10100, while -301 becomes -150.5 and is
  // cut to -150. At full volume 20000 + 20000 = 40000 is held at 32767 instead of wrapping to a
  // negative sample.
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
    // This request takes exactly the remaining samples, so the end must show without a further,
    // short read.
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
  // The read returns 300 of the 500 samples wanted; MixInto adds those and leaves the rest of the
  // destination as it was.
  stream.MixInto(mix, 500);
  EXPECT_EQ(mix[299], 1000);
  EXPECT_EQ(mix[300], 0);
  EXPECT_FALSE(stream.IsPlaying());

  std::fill(std::begin(mix), std::end(mix), int16_t{0});
  stream.MixInto(mix, 500);
  EXPECT_EQ(mix[0], 0);

  stream.Reset();
  EXPECT_TRUE(stream.IsPlaying());
  // The buffer is still zero from the skipped call, so 1000 here proves that the sound was added
  // once, from its start.
  stream.MixInto(mix, 500);
  EXPECT_EQ(mix[0], 1000);

  stream.Reset();
  // Reset has just put the sound back at its start, so only the flag can make IsPlaying false.
  stream.playing = false;
  EXPECT_FALSE(stream.IsPlaying());
}

TEST(AudioFileStreamTest, LoopingFileStreamKeepsPlaying) {
  TempFolder dir;
  WriteFile(dir.File("loop.wav"), WavImage(kEngine, SinePcm(kEngine, 441, 100.0, 0.5)));
  AudioFileStream stream;
  ASSERT_EQ(stream.OpenMediaFile(dir.File("loop.wav")), AC_OK);
  // Looping is set after opening, since without a decoder the call has no effect. The first blocks
  // are decoded by then, and the loop must still take hold.
  stream.SetLoop(true);
  int16_t mix[882];
  // Fifty buffers of 882 samples run through the 441-sample file 100 times. Each is cleared first
  // because MixInto adds to what is there.
  for (int i = 0; i < 50; ++i) {
    std::fill(std::begin(mix), std::end(mix), int16_t{0});
    stream.MixInto(mix, 882);
    ASSERT_TRUE(stream.IsPlaying()) << i;
  }
  // 441 samples hold one period of 100 Hz; every buffer of 882 holds two whole periods.
  EXPECT_EQ(mix[0], 0);
  EXPECT_EQ(mix[441], 0);
  // A quarter period is 110.25 samples, so index 110 lies almost at the peak of about 16383.
  EXPECT_GT(mix[110], 16000);
}

// Half of -3 is -1.5 and must become -1; rounding down would give -2. Without the limit at 100, a
// volume of 250 would push 32767 far beyond 16 bits.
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

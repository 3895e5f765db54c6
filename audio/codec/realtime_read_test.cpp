// Reading a sound on the audio thread must not touch the heap: once a stream is open,
// mixing it allocates nothing, across loops, ends and restarts. (Restarting itself is
// done by the owner's thread and may allocate.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/base/testing/allocation_counter.h"
#include "audio/codec/audio_file_stream.h"
#include "audio/codec/test_support.h"

namespace vocilex {
namespace {

using codec_test::PcmLayout;
using codec_test::SinePcm;
using codec_test::WavImage;
using testing::AllocationCounter;
using testing::TempFolder;

struct Sound {
  const char* name;
  PcmLayout layout;
  bool mp3 = false;
};

// Half a second of 440 Hz in each layout, as WAV or encoded to MP3.
std::string MakeSound(const TempFolder& dir, const Sound& sound) {
  const std::vector<uint8_t> wav = WavImage(sound.layout, SinePcm(sound.layout, sound.layout.rate / 2, 440.0, 0.5));
  const std::string wavPath = dir.File(std::string(sound.name) + ".wav");
  codec_test::WriteFile(wavPath, wav);
  if (!sound.mp3) return wavPath;
  const std::string mp3Path = dir.File(std::string(sound.name) + ".mp3");
  if (!codec_test::EncodeMp3(wavPath, mp3Path, sound.layout.channels == 2, sound.layout.rate)) return {};
  return mp3Path;
}

TEST(RealtimeReadTest, MixingLoopingEndingAndRestartingNeverAllocate) {
  const Sound sounds[] = {
      {"engine", {1, 16, 44100}},           {"stereo22k", {2, 16, 22050}},
      {"wide48k", {2, 24, 48000}},          {"bytes11k", {1, 8, 11025}},
      {"phone8k", {1, 16, 8000}},           {"odd11111", {2, 16, 11111}},
      {"studio96k", {2, 32, 96000}},        {"mp3stereo44k", {2, 16, 44100}, true},
      {"mp3mono22k", {1, 16, 22050}, true}, {"mp3stereo48k", {2, 16, 48000}, true},
      {"mp3mono32k", {1, 16, 32000}, true},
  };
  TempFolder dir;
  std::vector<std::string> paths;
  for (const Sound& sound : sounds) {
    paths.push_back(MakeSound(dir, sound));
    ASSERT_FALSE(paths.back().empty()) << sound.name;
  }
  // MP3 files joined at two rates switch their converter at every join.
  const std::string joined = dir.File("joined.mp3");
  {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 2; ++i) {
      for (const char* part : {"mp3mono22k.mp3", "mp3stereo48k.mp3"}) {
        const std::vector<uint8_t> partBytes = codec_test::ReadFile(dir.File(part));
        bytes.insert(bytes.end(), partBytes.begin(), partBytes.end());
      }
    }
    codec_test::WriteFile(joined, bytes);
  }
  paths.push_back(joined);
  for (const std::string& path : paths) {
    for (bool loop : {false, true}) {
      SCOPED_TRACE(::testing::Message() << path << (loop ? ", looping" : ", once"));
      AudioFileStream stream;
      ASSERT_EQ(stream.OpenMediaFile(path), AC_OK);
      stream.SetLoop(loop);
      stream.volume = 70;
      // Engine buffers of 20 ms, the 80 ms work length, and one larger than any the
      // service uses, over about three passes of the half-second sound.
      std::vector<int16_t> mix(20000);
      size_t ends = 0;
      double energy = 0.0;
      size_t allocations = 0;
      for (int round = 0; round < 120; ++round) {
        const size_t count = round % 10 == 9 ? mix.size() : round % 2 == 0 ? 882 : 3528;
        std::fill(mix.begin(), mix.begin() + count, int16_t{0});
        {
          AllocationCounter counter;
          stream.MixInto(mix.data(), count);
          const bool playing = stream.IsPlaying();
          allocations += counter.count();
          if (!playing) ++ends;
        }
        for (size_t i = 0; i < count; ++i) energy += static_cast<double>(mix[i]) * mix[i];
        if (!stream.IsPlaying() || round == 60) stream.Reset();
      }
      EXPECT_EQ(allocations, 0u);
      EXPECT_GT(energy, 0.0);
      if (loop) {
        EXPECT_EQ(ends, 0u);
      } else {
        EXPECT_GE(ends, 2u);
      }
    }
  }
}

}  // namespace
}  // namespace vocilex

/*
 * Writes small wave files into a temporary folder and checks what the reader makes of them: sample
 * scaling, channel choice, length limits, refusals and resampling. The fixture turns a header and
 * a raw payload into a path, which the tests hand to the reader to compare the samples and
 * GetLength. Tests change just the header fields they are about, so the defaults must describe a
 * valid 16-bit mono file at 44100 Hz. The last test calls Resample directly, without a file.
 */
#include "plugins/brindleflux/dsp/wave_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "plugins/brindleflux/test_support/wave_fixture.h"

namespace brindleflux {
namespace {

using test::Pcm16;
using test::WaveHeader;
using test::WriteWave;

class BrindlefluxWaveFileTest : public ::testing::Test {
 protected:
  std::string Write(const WaveHeader& header, const std::vector<unsigned char>& payload) {
    // The counter gives each file of a test its own name, so a later write does not replace an
    // earlier one.
    const std::string path = (folder_.path() / ("f" + std::to_string(count_++) + ".wav")).string();
    WriteWave(path, header, payload);
    return path;
  }

  plugintest::TempFolder folder_;
  int count_ = 0;
  BrindlefluxWaveFile reader_;
};

TEST_F(BrindlefluxWaveFileTest, SixteenBitMonoAtTheWorkingRate) {
  // -32768 / 32767 is about -1.00003, and the reader does not clamp it. It multiplies by 1 / 32767
  // instead of dividing, so the last bits may differ and the comparison below allows for that.
  const std::vector<std::int16_t> pcm = {0, 32767, -32767, -32768, 1000, -5};
  const auto samples = reader_.Read(Write({}, Pcm16(pcm)), 44100);
  ASSERT_TRUE(samples);
  ASSERT_EQ(samples->size(), pcm.size());
  EXPECT_EQ(reader_.GetLength(), pcm.size());
  for (size_t i = 0; i < pcm.size(); ++i) EXPECT_FLOAT_EQ((*samples)[i], pcm[i] / 32767.0f);
}

TEST_F(BrindlefluxWaveFileTest, StereoAtHalfTheRateTakesTheLeftChannelUpsampled) {
  std::vector<std::int16_t> pcm;
  for (int i = 0; i < 1000; ++i) {
    pcm.push_back(static_cast<std::int16_t>(i * 30));  // left
    pcm.push_back(-12345);                             // right, never read
  }
  WaveHeader header;
  header.channels = 2;
  header.sample_rate = 22050;
  header.block_align = 4;
  const auto samples = reader_.Read(Write(header, Pcm16(pcm)), 44100);
  ASSERT_TRUE(samples);
  ASSERT_EQ(samples->size(), 2000u);
  EXPECT_EQ(reader_.GetLength(), 2000u);
  // The step is 22050 / 44100 = 0.5, so output 2 * i falls exactly on source frame i with no
  // fraction to interpolate.
  for (int i = 0; i < 1000; ++i) EXPECT_FLOAT_EQ((*samples)[2 * i], i * 30 / 32767.0f) << i;
}

TEST_F(BrindlefluxWaveFileTest, EightBitMapsAroundByte127) {
  WaveHeader header;
  header.bits = 8;
  header.block_align = 1;
  const auto samples = reader_.Read(Write(header, {127, 254, 0}), 44100);
  ASSERT_TRUE(samples);
  // (127 - 127) / 127 = 0, (254 - 127) / 127 = 1 and (0 - 127) / 127 = -1.
  EXPECT_EQ(*samples, (std::vector<float>{0, 1, -1}));
}

TEST_F(BrindlefluxWaveFileTest, DataSizeBeyondTheFileReadsOnlyWhatIsThere) {
  WaveHeader header;
  // Claims over a billion frames, while the six payload bytes hold 6 / 2 = 3; the reader takes the
  // smaller count before it allocates.
  header.data_size = 0x7FFFFFF0;
  const auto samples = reader_.Read(Write(header, Pcm16({1, 2, 3})), 44100);
  ASSERT_TRUE(samples);
  EXPECT_EQ(samples->size(), 3u);
  // A block alignment smaller than a frame claims more frames than the file holds.
  header.data_size.reset();
  header.block_align = 1;
  // The reader sizes a frame from bits and channels, 2 bytes here, so six bytes are still three
  // frames.
  EXPECT_EQ(reader_.Read(Write(header, Pcm16({1, 2, 3})), 44100)->size(), 3u);

  // A small file at the lowest rate would grow 768-fold: it is read up to the longest table.
  header.block_align = 2;
  header.sample_rate = 1000;
  // 30000 frames would become 23040000 samples. The reader stops at 16777216 / 768 = 21845 source
  // frames, which give about 16776960 samples, some 256 short of kMaxLength.
  const auto grown = reader_.Read(Write(header, Pcm16(std::vector<std::int16_t>(30000, 100))), 768000);
  ASSERT_TRUE(grown);
  EXPECT_LE(grown->size(), BrindlefluxWaveFile::kMaxLength);
  EXPECT_GT(grown->size(), BrindlefluxWaveFile::kMaxLength - 1000);  // within one source frame
  EXPECT_EQ(reader_.GetLength(), grown->size());
  EXPECT_FLOAT_EQ(grown->back(), 100 / 32767.0f);
}

TEST_F(BrindlefluxWaveFileTest, RefusesFilesItCannotPlay) {
  struct Case {
    const char* what;
    WaveHeader header;
    std::vector<unsigned char> payload;
  };
  std::vector<Case> cases;
  const std::vector<unsigned char> some = Pcm16({1, 2, 3, 4});
  // Starts from a fresh default header each time, so a case differs from a playable file only by
  // its own change.
  auto add = [&](const char* what, auto change, std::vector<unsigned char> payload) {
    WaveHeader h;
    change(h);
    cases.push_back({what, h, payload});
  };
  // The block alignment is changed along with the bits, so that the sample width is the reason for
  // the refusal.
  add(
      "24 bits",
      [](WaveHeader& h) {
        h.bits = 24;
        h.block_align = 3;
      },
      some);
  add(
      "4 channels",
      [](WaveHeader& h) {
        h.channels = 4;
        h.block_align = 8;
      },
      some);
  // Without the channel check a frame would be 0 bytes long and the reader would divide by it.
  add(
      "0 channels", [](WaveHeader& h) { h.channels = 0; }, some);
  // The reader looks only for zero bytes in the identifiers; this case and the next clear the
  // first and the last of those bytes.
  add(
      "first byte 0", [](WaveHeader& h) { h.riff[0] = 0; }, some);
  add(
      "data id byte 0", [](WaveHeader& h) { h.data[3] = 0; }, some);
  add(
      "float format", [](WaveHeader& h) { h.audio_format = 3; }, some);
  add(
      "block align 0", [](WaveHeader& h) { h.block_align = 0; }, some);
  add(
      "sample rate 0", [](WaveHeader& h) { h.sample_rate = 0; }, some);
  add(
      "negative rate", [](WaveHeader& h) { h.sample_rate = -44100; }, some);
  add(
      "absurd rate", [](WaveHeader& h) { h.sample_rate = 1; }, some);
  add(
      "huge rate", [](WaveHeader& h) { h.sample_rate = 0x7FFFFFFF; }, some);
  add(
      "negative data size", [](WaveHeader& h) { h.data_size = -2; }, some);
  add("no samples", [](WaveHeader&) {}, {});
  // One byte is 1 / 2 = 0 whole frames.
  add("half a sample", [](WaveHeader&) {}, {7});
  for (const Case& c : cases) {
    EXPECT_FALSE(reader_.Read(Write(c.header, c.payload), 44100)) << c.what;
  }

  EXPECT_FALSE(reader_.Read((folder_.path() / "missing.wav").string(), 44100));
  // A folder can be opened for reading, so it is the regular-file check that turns it away.
  EXPECT_FALSE(reader_.Read(folder_.path().string(), 44100));
  const std::string fifo = (folder_.path() / "pipe.wav").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(reader_.Read(fifo, 44100));  // must not block waiting for a writer
  // The temporary stream closes at the end of this statement, so the four bytes are in the file
  // before Read asks for a 44-byte header.
  std::ofstream(folder_.path() / "short.wav") << "RIFF";
  EXPECT_FALSE(reader_.Read((folder_.path() / "short.wav").string(), 44100));
}

TEST_F(BrindlefluxWaveFileTest, ResampleStaysInsideTheInput) {
  // The last output positions round up to the input length; they read the last sample.
  const std::vector<float> in = {0, 1, 2, 3};
  // The step is 1/3. Output 4 lies at 1.33, a third of the way from entry 1 to entry 2; output 11
  // lies at 3.67, which rounds to 4 and is held at entry 3.
  const std::vector<float> up = reader_.Resample(in, 1000, 3000);
  ASSERT_EQ(up.size(), 12u);
  EXPECT_EQ(reader_.GetLength(), 12u);
  EXPECT_FLOAT_EQ(up[3], 1);
  EXPECT_FLOAT_EQ(up[4], 1.0f + 1.0f / 3);
  for (float s : up) EXPECT_TRUE(std::isfinite(s));
  // The step is 2, so the two outputs lie on entries 0 and 2.
  const std::vector<float> down = reader_.Resample(in, 2000, 1000);
  EXPECT_EQ(down, (std::vector<float>{0, 2}));
}

}  // namespace
}  // namespace brindleflux

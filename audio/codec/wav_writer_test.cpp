/*
 * Checks saved WAV files byte by byte, through the stream that plays them, and by their
 * permissions. Each test works in its own temporary folder and covers one promise of the writer:
 * exact samples and header fields, a valid file without samples, replacement without leftovers,
 * and the file mode under different umasks. The expected sizes rest on a 44-byte header and two
 * bytes per sample.
 */
#include "audio/codec/wav_writer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "audio/codec/audio_file_stream.h"
#include "audio/codec/test_support.h"

namespace vocilex {
namespace {

using codec_test::ReadFile;
using testing::TempFolder;

// The top byte is widened to unsigned first, because a value of 128 or more shifted by 24 does not
// fit in an int.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t{bytes[at + 3]} << 24);
}

TEST(WavWriterTest, RecordingReadsBackSampleForSample) {
  TempFolder dir;
  // These samples take 140002 bytes (0x222E2), so the size fields need more than their two low
  // bytes.
  std::vector<int16_t> samples(70001);
  // 7919 is odd, so the products run through all 65536 values of 16 bits before repeating; 70001
  // samples thus include both extremes.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 7919);
  SampleBuffer buffer;
  buffer.Allocate(static_cast<uint32_t>(samples.size()));
  ASSERT_EQ(buffer.Append(samples.data(), static_cast<uint32_t>(samples.size())), samples.size());
  const std::filesystem::path path = dir.File("recording.wav");
  ASSERT_TRUE(ACSaveBufferToWav(buffer, path.string()));

  const std::vector<uint8_t> bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 2 * samples.size() + 44);
  EXPECT_EQ(Le32(bytes, 4), 2 * samples.size() + 36);
  EXPECT_EQ(Le32(bytes, 40), 2 * samples.size());
  // The fields in file order, low byte first: 44 ac is 44100 samples and 88 58 01 is 88200 bytes
  // per second.
  const uint8_t format[16] = {1, 0, 1, 0, 0x44, 0xac, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0};
  EXPECT_TRUE(std::equal(std::begin(format), std::end(format), bytes.begin() + 20));

  AudioFileStream stream;
  ASSERT_EQ(stream.OpenMediaFile(path.string()), AC_OK);
  std::vector<int16_t> back(samples.size());
  uint32_t bytesRead = 0;
  ASSERT_EQ(stream.Read(back.data(), static_cast<uint32_t>(back.size() * 2), bytesRead), AC_OK);
  EXPECT_EQ(bytesRead, samples.size() * 2);
  EXPECT_EQ(back, samples);
}

TEST(WavWriterTest, EmptyRecordingIsAHeaderAlone) {
  TempFolder dir;
  const std::filesystem::path path = dir.File("empty.wav");
  // Null data is accepted only because the byte count is 0.
  ASSERT_TRUE(ACSaveToWav(nullptr, 0, kEngineFormat, path.string()));
  const std::vector<uint8_t> bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(Le32(bytes, 4), 36u);
  EXPECT_EQ(Le32(bytes, 40), 0u);
}

TEST(WavWriterTest, ReplacesAnExistingFileAndLeavesNothingOnFailure) {
  TempFolder dir;
  const std::filesystem::path path = dir.File("take.wav");
  // The old file is longer than the new one, so bytes left from it would show in the size of 44 +
  // 6 = 50.
  codec_test::WriteFile(path, std::vector<uint8_t>(1000, 9));
  const int16_t samples[3] = {1, 2, 3};
  ASSERT_TRUE(ACSaveToWav(samples, sizeof samples, kEngineFormat, path.string()));
  EXPECT_EQ(ReadFile(path).size(), 50u);

  // With its folder missing, the temporary file cannot even be created.
  EXPECT_FALSE(ACSaveToWav(samples, sizeof samples, kEngineFormat, dir.File("no/such/take.wav")));
  // A folder in the way of the target: the save fails and no temporary file stays.
  std::filesystem::create_directory(dir.File("folder.wav"));
  // Here the temporary file is written in full and only the rename fails, so the count below tests
  // its removal.
  EXPECT_FALSE(ACSaveToWav(samples, sizeof samples, kEngineFormat, dir.File("folder.wav")));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 2u);  // take.wav and folder.wav
}

// A recording of a call is its owner's alone, whatever the umask (also one that would leave
// the owner out); other files follow the umask.
TEST(WavWriterTest, AnOwnerOnlyFileIsModeSixHundredWhateverTheUmask) {
  TempFolder dir;
  const int16_t samples[3] = {1, 2, 3};
  auto modeOf = [&](const std::string& name) {
    struct stat status {};
    // The mask drops the file type bits. A file that is missing gives 0, which matches none of the
    // expected modes.
    return ::stat(dir.File(name).c_str(), &status) == 0 ? status.st_mode & 07777 : 0u;
  };
  // The umask belongs to the whole process, so it is put back below; the checks before that are
  // EXPECT, which do not leave the test early.
  const mode_t saved = ::umask(0);
  // Under 0277, creation with 0600 alone would leave 0400, so the last mask shows that the mode is
  // set again after opening.
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    ::umask(mask);
    const std::string name = "call" + std::to_string(mask) + ".wav";
    EXPECT_TRUE(ACSaveToWav(samples, sizeof samples, kEngineFormat, dir.File(name), WavReaders::kOwnerOnly)) << mask;
    EXPECT_EQ(modeOf(name), 0600u) << "umask " << mask;
  }
  ::umask(022);
  EXPECT_TRUE(ACSaveToWav(samples, sizeof samples, kEngineFormat, dir.File("tool.wav")));
  ::umask(saved);
  // 0666 without the bits of 022 is 0644.
  EXPECT_EQ(modeOf("tool.wav"), 0644u);
}

}  // namespace
}  // namespace vocilex

#pragma once
// Test and benchmark helpers: signals, WAV images, measurements, the external encoder, and
// the shared temporary folder. Fixtures are made here at run time; no sound file is checked in.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/base/testing/temp_folder.h"
#include "audio/codec/audio_codec_bse.h"

namespace vocilex::codec_test {

struct PcmLayout {
  uint16_t channels = 1;
  uint16_t bits = 16;
  uint32_t rate = 44100;
};

// Interleaved integer PCM of a sine (amplitude relative to full scale) on the first
// channel; the other channels carry the same sine unless otherSilent.
std::vector<uint8_t> SinePcm(const PcmLayout& layout, size_t frames, double frequency, double amplitude,
                             bool otherSilent = false);

// The 16 bytes of a PCM "fmt " chunk (block align and byte rate derived).
std::vector<uint8_t> FormatChunk(const PcmLayout& layout, uint16_t tag = 1);

// Builds RIFF images chunk by chunk; sizes may be given falsely on purpose.
class RiffBuilder {
 public:
  RiffBuilder& Chunk(const char (&id)[5], const std::vector<uint8_t>& data,
                     std::optional<uint32_t> declaredSize = std::nullopt);
  std::vector<uint8_t> Build() const;

 private:
  std::vector<uint8_t> body_;
};

// A plain WAV file: "fmt " and "data".
std::vector<uint8_t> WavImage(const PcmLayout& layout, const std::vector<uint8_t>& pcm);

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

// Runs a program (searched in PATH) with the arguments, its output discarded; true when
// it exits with 0.
bool RunProgram(const std::vector<std::string>& argv);

// Encodes a WAV file to a 128 kbit/s MP3 at the given rate with the command-line encoder.
bool EncodeMp3(const std::filesystem::path& wav, const std::filesystem::path& mp3, bool stereo, uint32_t rate);

// Reads the codec in engine-buffer portions until it is finished or limit samples came.
std::vector<int16_t> ReadAll(AudioCodecBse& codec, size_t limit);

// Frequency from rising zero crossings over samples[begin, end).
double ZeroCrossingFrequency(const std::vector<int16_t>& samples, size_t begin, size_t end, double rate = 44100.0);
// Root mean square relative to full scale (a full-scale sine gives about 0.707).
double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end);
// Largest step between neighbouring samples in [begin, end).
int LargestStep(const std::vector<int16_t>& samples, size_t begin, size_t end);

}  // namespace vocilex::codec_test

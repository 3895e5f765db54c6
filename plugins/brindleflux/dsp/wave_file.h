// Reads a PCM wave file (8- or 16-bit, mono or stereo; the left channel of stereo) into one mono
// float buffer at a target sample rate. Files come from the user or from a host's saved chunk,
// so every header field is checked and nothing is trusted beyond the file's real size.
// Reads files and allocates: never call it on the audio thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brindleflux {

class BrindlefluxWaveFile {
 public:
  // The rates we accept in a file header; anything else is a broken or hostile file.
  static constexpr std::int32_t kMinSampleRate = 1000;
  static constexpr std::int32_t kMaxSampleRate = 768000;
  // The longest result, in samples at the target rate. The sources read it with float
  // positions, which stop advancing at normal speed beyond 2^24 entries, so a longer table would
  // only cost memory (a small file at a low rate could ask for gigabytes). Longer files are
  // read up to this length.
  static constexpr std::uint32_t kMaxLength = 1u << 24;

  // The samples, or nothing when the file cannot be opened, is not a PCM file of a supported
  // shape, or holds no samples.
  std::optional<std::vector<float>> Read(const std::string& path, float target_rate);
  // Linear resampling from from_rate to to_rate.
  std::vector<float> Resample(const std::vector<float>& samples, float from_rate, float to_rate);
  static float Interpolate(float a, float b, double position);
  // The number of samples of the last successful read, after resampling.
  std::uint32_t GetLength() const { return length_; }

 private:
  std::uint32_t length_ = 0;
};

}  // namespace brindleflux

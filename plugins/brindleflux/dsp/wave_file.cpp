#include "plugins/brindleflux/dsp/wave_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plugins/brindleflux/dsp/table_math.h"

namespace brindleflux {

namespace {

constexpr long kHeaderSize = 44;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::uint16_t U16At(const std::array<unsigned char, kHeaderSize>& h, int offset) {
  return static_cast<std::uint16_t>(h[offset] | (h[offset + 1] << 8));
}

std::uint32_t U32At(const std::array<unsigned char, kHeaderSize>& h, int offset) {
  return static_cast<std::uint32_t>(h[offset]) | (static_cast<std::uint32_t>(h[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(h[offset + 2]) << 16) | (static_cast<std::uint32_t>(h[offset + 3]) << 24);
}

// The four chunk identifiers (RIFF, WAVE, fmt, data) are not compared by name, but none of
// their bytes may be zero.
bool IdentifiersPresent(const std::array<unsigned char, kHeaderSize>& h) {
  for (int offset : {0, 8, 12, 36}) {
    for (int i = 0; i < 4; ++i) {
      if (h[offset + i] == 0) return false;
    }
  }
  return true;
}

// Opens only regular files: a path to a pipe or a device would block or never end.
FileHandle OpenRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  FileHandle file(::fdopen(fd, "rb"));
  if (!file) ::close(fd);
  return file;
}

// Bytes left in the file after the header, or -1 when the size cannot be told.
long BytesAfterHeader(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  if (size < kHeaderSize || std::fseek(file, kHeaderSize, SEEK_SET) != 0) return -1;
  return size - kHeaderSize;
}

}  // namespace

std::optional<std::vector<float>> BrindlefluxWaveFile::Read(const std::string& path, float target_rate) {
  FileHandle file = OpenRegularFile(path);
  if (!file) return std::nullopt;

  std::array<unsigned char, kHeaderSize> header{};
  if (std::fread(header.data(), 1, header.size(), file.get()) != header.size()) return std::nullopt;
  const std::uint16_t audio_format = U16At(header, 20);
  const std::uint16_t channels = U16At(header, 22);
  const auto file_rate = static_cast<std::int32_t>(U32At(header, 24));
  const std::uint16_t block_align = U16At(header, 32);
  const auto bits = static_cast<std::int16_t>(U16At(header, 34));
  const auto data_size = static_cast<std::int32_t>(U32At(header, 40));

  if (!IdentifiersPresent(header) || audio_format != 1 || bits > 16) return std::nullopt;
  if (channels != 1 && channels != 2) return std::nullopt;
  if (block_align == 0 || data_size <= 0) return std::nullopt;
  if (file_rate < kMinSampleRate || file_rate > kMaxSampleRate) return std::nullopt;
  if (!(target_rate >= kMinSampleRate && target_rate <= kMaxSampleRate)) return std::nullopt;

  // The header's frame count, but never more frames than the file really holds.
  const long sample_bytes = bits == 16 ? 2 : 1;
  const long frame_bytes = sample_bytes * channels;
  const long available = BytesAfterHeader(file.get());
  if (available < 0) return std::nullopt;
  // Nor more than resample to kMaxLength samples.
  const auto longest = static_cast<long>(static_cast<double>(kMaxLength) * file_rate / target_rate);
  const long frames = std::min({static_cast<long>(data_size / block_align), available / frame_bytes, longest});
  if (frames <= 0) return std::nullopt;

  try {
    std::vector<unsigned char> raw(static_cast<std::size_t>(frames * frame_bytes));
    if (std::fread(raw.data(), 1, raw.size(), file.get()) != raw.size()) return std::nullopt;
    file.reset();

    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (long i = 0; i < frames; ++i) {
      const unsigned char* frame = raw.data() + i * frame_bytes;  // left sample first
      if (sample_bytes == 2) {
        const auto s = static_cast<std::int16_t>(frame[0] | (frame[1] << 8));
        samples[i] = s * (1.0f / 32767);
      } else {
        samples[i] = (static_cast<int>(frame[0]) - 127) * (1.0f / 127);
      }
    }
    length_ = static_cast<std::uint32_t>(frames);
    if (static_cast<float>(file_rate) != target_rate) {
      samples = Resample(samples, static_cast<float>(file_rate), target_rate);
      if (samples.empty()) return std::nullopt;
    }
    return samples;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::vector<float> BrindlefluxWaveFile::Resample(const std::vector<float>& samples, float from_rate, float to_rate) {
  const auto in_length = static_cast<double>(samples.size());
  const double out_length =
      std::min<double>(std::trunc(static_cast<float>(samples.size()) / from_rate * to_rate), kMaxLength);
  if (samples.empty() || !(out_length >= 1)) {
    length_ = 0;
    return {};
  }
  std::vector<float> out(static_cast<std::size_t>(out_length));
  length_ = static_cast<std::uint32_t>(out.size());
  const float step = from_rate / to_rate;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Computed from the index rather than summed, so long files do not drift.
    const double position = static_cast<double>(i) * step;
    double k = RoundHalfEven(position);
    // Upsampling can round the last positions up to the input length: hold the last sample.
    if (k >= in_length) k = in_length - 1;
    const double neighbour = k + 1 >= in_length ? 0 : k + 1;
    out[i] = Interpolate(samples[static_cast<std::size_t>(k)], samples[static_cast<std::size_t>(neighbour)], position);
  }
  return out;
}

float BrindlefluxWaveFile::Interpolate(float a, float b, double position) {
  return a + static_cast<float>(position - RoundHalfEven(position)) * (b - a);
}

}  // namespace brindleflux

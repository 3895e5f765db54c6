// Writes wave files for the tests, with every header field settable so that broken and hostile
// headers can be made as easily as good ones. Test code only.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "plugins/support/testing/temp_folder.h"

namespace brindleflux::test {

struct WaveHeader {
  char riff[4] = {'R', 'I', 'F', 'F'};
  char wave[4] = {'W', 'A', 'V', 'E'};
  char fmt[4] = {'f', 'm', 't', ' '};
  char data[4] = {'d', 'a', 't', 'a'};
  std::uint16_t audio_format = 1;
  std::uint16_t channels = 1;
  std::int32_t sample_rate = 44100;
  std::uint16_t block_align = 2;
  std::int16_t bits = 16;
  std::optional<std::int32_t> data_size;  // none: the size of the payload
};

inline void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline void WriteWave(const std::filesystem::path& path, const WaveHeader& h,
                      const std::vector<unsigned char>& payload) {
  std::vector<unsigned char> out;
  out.insert(out.end(), h.riff, h.riff + 4);
  PutLe(out, static_cast<std::uint32_t>(36 + payload.size()), 4);
  out.insert(out.end(), h.wave, h.wave + 4);
  out.insert(out.end(), h.fmt, h.fmt + 4);
  PutLe(out, 16, 4);
  PutLe(out, h.audio_format, 2);
  PutLe(out, h.channels, 2);
  PutLe(out, static_cast<std::uint32_t>(h.sample_rate), 4);
  PutLe(out, static_cast<std::uint32_t>(h.sample_rate) * h.block_align, 4);
  PutLe(out, h.block_align, 2);
  PutLe(out, static_cast<std::uint16_t>(h.bits), 2);
  out.insert(out.end(), h.data, h.data + 4);
  PutLe(out, static_cast<std::uint32_t>(h.data_size.value_or(static_cast<std::int32_t>(payload.size()))), 4);
  out.insert(out.end(), payload.begin(), payload.end());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// Little-endian 16-bit samples as a payload.
inline std::vector<unsigned char> Pcm16(const std::vector<std::int16_t>& samples) {
  std::vector<unsigned char> out;
  for (std::int16_t s : samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

}  // namespace brindleflux::test

namespace brindleflux::test {

// The 16-bit samples of a sine, as a wave file at rate stores them.
inline std::vector<std::int16_t> SinePcm(double frequency, int rate, int count, double amplitude) {
  std::vector<std::int16_t> pcm(count);
  for (int i = 0; i < count; ++i) {
    pcm[i] = static_cast<std::int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * frequency * i / rate)));
  }
  return pcm;
}

inline std::string WriteSineWave(const std::filesystem::path& path, double frequency, int count = 44100,
                                 double amplitude = 0.8) {
  WriteWave(path, WaveHeader{}, Pcm16(SinePcm(frequency, 44100, count, amplitude)));
  return path.string();
}

}  // namespace brindleflux::test

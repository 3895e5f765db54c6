/*
 * Saves samples as a WAV file that appears under its final name only when complete. The header is
 * built in memory, then header and data go to a temporary file in the target's folder, which is
 * closed and renamed over the target. Every step must succeed before the next, and a failure after
 * creation removes the temporary file. Saving a sample buffer takes the same path with the engine
 * format.
 */
#include "audio/codec/wav_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "audio/base/log.h"

namespace vocilex {

namespace {

constexpr uint32_t kHeaderSize = 44;

void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void BuildHeader(uint8_t (&header)[kHeaderSize], uint32_t dataBytes, const WaveFormatEx& format) {
  std::memcpy(header, "RIFF", 4);
  // The 36 bytes are WAVE (4), the whole format chunk (24) and the data chunk's header (8). Six
  // data bytes give 42 here, in a file of 50.
  PutLe32(header + 4, dataBytes + 36);
  std::memcpy(header + 8, "WAVE", 4);
  std::memcpy(header + 12, "fmt ", 4);
  // Sixteen bytes end at bitsPerSample, so cbSize is not written.
  PutLe32(header + 16, 16);
  PutLe16(header + 20, format.formatTag);
  PutLe16(header + 22, format.channels);
  PutLe32(header + 24, format.samplesPerSec);
  PutLe32(header + 28, format.avgBytesPerSec);
  PutLe16(header + 32, format.blockAlign);
  PutLe16(header + 34, format.bitsPerSample);
  std::memcpy(header + 36, "data", 4);
  PutLe32(header + 40, dataBytes);
}

bool WriteAll(int fd, const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    const ssize_t written = ::write(fd, p, bytes);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may accept only part of the bytes; the next round goes on from where it stopped.
    p += written;
    bytes -= static_cast<size_t>(written);
  }
  return true;
}

// A name beside the target that no other save (of this or another process) uses.
std::string TemporaryNameFor(const std::string& path) {
  // The process id separates processes, and the atomic counter separates saves within one, even
  // when threads save to the same path.
  static std::atomic<unsigned> counter{0};
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%d.%u.tmp", static_cast<int>(::getpid()), counter++);
  return path + suffix;
}

bool WriteWavFile(const std::string& path, const uint8_t (&header)[kHeaderSize], const void* data, uint32_t bytes,
                  WavReaders readers) {
  const std::string temporary = TemporaryNameFor(path);
  const bool ownerOnly = readers == WavReaders::kOwnerOnly;
  // Created private from the start, so that no other user can open it before it is complete.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
  if (fd < 0) {
    LogError("ACSaveToWav: cannot create \"%s\": %s", temporary.c_str(), std::strerror(errno));
    return false;
  }
  // A umask stricter than 0177 would leave even the owner without access.
  bool ok = !ownerOnly || ::fchmod(fd, 0600) == 0;
  // The chain stops at the first failure, so no sample is written if the owner-only mode could not
  // be set.
  ok = ok && WriteAll(fd, header, kHeaderSize) && (bytes == 0 || WriteAll(fd, data, bytes));
  if (!ok) LogError("ACSaveToWav: cannot write \"%s\": %s", temporary.c_str(), std::strerror(errno));
  // Closing can report a write error that came late, so its result is checked before the rename
  // may replace the old file.
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    LogError("ACSaveToWav: cannot rename to \"%s\": %s", path.c_str(), std::strerror(errno));
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

bool ACSaveToWav(const void* data, uint32_t bytes, const WaveFormatEx& format, const std::string& path,
                 WavReaders readers) {
  LogEnter("ACSaveToWav", "\"%s\"", path.c_str());
  bool ok = false;
  // The RIFF size field holds the data bytes plus 36; more would not fit in 32 bits.
  if (bytes <= UINT32_MAX - 36 && (bytes == 0 || data != nullptr)) {
    uint8_t header[kHeaderSize];
    BuildHeader(header, bytes, format);
    ok = WriteWavFile(path, header, data, bytes, readers);
  }
  LogLeaveBool("ACSaveToWav", ok);
  return ok;
}

bool ACSaveBufferToWav(const SampleBuffer& buffer, const std::string& path, WavReaders readers) {
  // Doubled in 64 bits, so that a large fill cannot wrap around and slip past the size check.
  const uint64_t bytes = uint64_t{buffer.fill} * 2;
  if (bytes > UINT32_MAX - 36) return false;
  return ACSaveToWav(buffer.data.get(), static_cast<uint32_t>(bytes), kEngineFormat, path, readers);
}

}  // namespace vocilex

/*
 * Makes test sounds, stores and encodes them, and measures what a codec delivers. A sine becomes
 * PCM bytes, which are wrapped in a format chunk and a data chunk to form a WAV image; the image
 * can be written to disk and handed to an external encoder run as a child process. On the way
 * back, decoded samples are collected from a codec and reduced to a frequency, a level or a
 * largest step that a test can compare. The helpers share no state, so each can be used alone.
 */
#include "audio/codec/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

extern char** environ;

namespace vocilex::codec_test {

namespace {

// Emits the lowest byte first: 44100 (0xAC44) in two bytes becomes 44 AC. Higher bytes beyond the
// given count are dropped.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One sample of the given width from a value in [-1, 1].
void PutSample(std::vector<uint8_t>& out, double value, uint16_t bits) {
  if (bits == 8) {
    // WAV stores 8-bit samples unsigned around 128, so -1, 0 and 1 become 1, 128 and 255.
    out.push_back(static_cast<uint8_t>(std::lround(value * 127.0) + 128));
    return;
  }
  // The scale is the largest positive value of the width, 32767 for 16 bits, so +1 does not
  // overflow. A negative value keeps its two's complement form when PutLe takes the low bytes: -1
  // gives FF FF.
  const double scale = std::ldexp(1.0, bits - 1) - 1.0;
  PutLe(out, static_cast<uint32_t>(static_cast<int32_t>(std::llround(value * scale))), bits / 8);
}

}  // namespace

std::vector<uint8_t> SinePcm(const PcmLayout& layout, size_t frames, double frequency, double amplitude,
                             bool otherSilent) {
  std::vector<uint8_t> out;
  out.reserve(frames * layout.channels * layout.bits / 8);
  for (size_t i = 0; i < frames; ++i) {
    // The phase comes from the frame index rather than a running sum, so rounding errors do not
    // build up over a long signal.
    const double value =
        amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / layout.rate);
    for (uint16_t c = 0; c < layout.channels; ++c) {
      PutSample(out, (c > 0 && otherSilent) ? 0.0 : value, layout.bits);
    }
  }
  return out;
}

std::vector<uint8_t> FormatChunk(const PcmLayout& layout, uint16_t tag) {
  // For 16-bit stereo at 44100 Hz this is 4 bytes per frame, and the byte rate below becomes
  // 176400.
  const uint32_t blockAlign = layout.channels * layout.bits / 8;
  std::vector<uint8_t> out;
  PutLe(out, tag, 2);
  PutLe(out, layout.channels, 2);
  PutLe(out, layout.rate, 4);
  PutLe(out, blockAlign * layout.rate, 4);
  PutLe(out, blockAlign, 2);
  PutLe(out, layout.bits, 2);
  return out;
}

RiffBuilder& RiffBuilder::Chunk(const char (&id)[5], const std::vector<uint8_t>& data,
                                std::optional<uint32_t> declaredSize) {
  // The array of five includes the terminating zero, which must not reach the file.
  body_.insert(body_.end(), id, id + 4);
  // Only the size field takes the declared value; the bytes and the padding below follow the real
  // data.
  PutLe(body_, declaredSize.value_or(static_cast<uint32_t>(data.size())), 4);
  body_.insert(body_.end(), data.begin(), data.end());
  if (data.size() % 2 == 1) body_.push_back(0);  // RIFF pad byte
  return *this;
}

std::vector<uint8_t> RiffBuilder::Build() const {
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own 8-byte header but counts the four letters of WAVE, hence the
  // 4.
  PutLe(out, static_cast<uint32_t>(body_.size() + 4), 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  out.insert(out.end(), body_.begin(), body_.end());
  return out;
}

std::vector<uint8_t> WavImage(const PcmLayout& layout, const std::vector<uint8_t>& pcm) {
  return RiffBuilder().Chunk("fmt ", FormatChunk(layout)).Chunk("data", pcm).Build();
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The spawn call wants mutable pointers; they point into argv, which outlives the call. The
  // first entry must name the program.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The spawn function returns its error instead of setting errno. A program that cannot be
  // started ends as false, here or through the child's exit status.
  if (spawned != 0) return false;
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so only other errors give up.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool EncodeMp3(const std::filesystem::path& wav, const std::filesystem::path& mp3, bool stereo, uint32_t rate) {
  char kiloHertz[32];
  // The encoder takes kilohertz; %g writes 44100 as 44.1 and 48000 as 48.
  std::snprintf(kiloHertz, sizeof kiloHertz, "%g", rate / 1000.0);
  return RunProgram({"lame", "--quiet", "--noreplaygain", "-b", "128", "-m", stereo ? "s" : "m", "--resample",
                     kiloHertz, wav.string(), mp3.string()});
}

std::vector<int16_t> ReadAll(AudioCodecBse& codec, size_t limit) {
  std::vector<int16_t> out;
  int16_t buffer[882];
  while (out.size() < limit && !codec.IsFinished()) {
    uint32_t bytesRead = 0;
    // A read error ends the loop quietly, and the caller gets the samples collected so far.
    if (codec.Read(buffer, sizeof buffer, bytesRead) != 0) break;
    out.insert(out.end(), buffer, buffer + bytesRead / 2);
    // Without this, a codec that delivers nothing yet never reports its end would loop forever.
    if (bytesRead == 0) break;
  }
  // Whole portions are appended, so the last may overshoot: with full reads and a limit of 1000,
  // two portions give 1764 samples, cut back here.
  if (out.size() > limit) out.resize(limit);
  return out;
}

double ZeroCrossingFrequency(const std::vector<int16_t>& samples, size_t begin, size_t end, double rate) {
  size_t first = 0, last = 0, crossings = 0;
  for (size_t i = begin + 1; i < end && i < samples.size(); ++i) {
    // Zero counts as positive, so the run -1, 0, 1 is one crossing, not two.
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  // N crossings enclose N - 1 periods: crossings at 100, 200 and 300 give 2 * 44100 / 200 = 441
  // Hz.
  return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end) {
  double sum = 0.0;
  size_t count = 0;
  for (size_t i = begin; i < end && i < samples.size(); ++i, ++count) {
    const double v = samples[i] / 32768.0;
    sum += v * v;
  }
  return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

int LargestStep(const std::vector<int16_t>& samples, size_t begin, size_t end) {
  int largest = 0;
  for (size_t i = begin + 1; i < end && i < samples.size(); ++i) {
    // The difference is taken in int, since a step from -32768 to 32767 is 65535.
    largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
  }
  return largest;
}

}  // namespace vocilex::codec_test

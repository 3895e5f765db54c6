#pragma once
// Test and benchmark support for the service: the sound devices of a desktop with the
// virtual card on the in-memory wave driver, sound files made at run time, and driving blocks
// through the pipeline the way the sound card would.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/base/sample_buffer.h"
#include "audio/codec/wav_writer.h"
#include "audio/engine/engine_test_support.h"
#include "audio/engine/pa_stream.h"
#include "platform/wave/memory_wave_driver.h"

namespace vocilex::testing {

// Device ids in the memory driver; numbers follow the order they are added in.
inline constexpr char kMicId[] = "mic";                // recording 0
inline constexpr char kOutputCaptureId[] = "vout_in";  // recording 1 "Vocilex Output"
inline constexpr char kSpeakerId[] = "speaker";        // playback 0
inline constexpr char kVirtualMicId[] = "vmic";        // playback 1 "Vocilex Microphone"
inline constexpr char kOutputPlayId[] = "vout";        // playback 2 "Vocilex Output"
inline constexpr int kMicDevice = 0;
inline constexpr int kOutputCaptureDevice = 1;
inline constexpr int kSpeakerDevice = 0;
inline constexpr int kVirtualMicDevice = 1;
inline constexpr int kOutputPlayDevice = 2;

inline void AddDesktopDevices(wave::MemoryWaveDriver& driver, bool withVirtualCard = true) {
  driver.AddDevice(wave::Direction::Input, "Test Microphone", kMicId);
  if (withVirtualCard) driver.AddDevice(wave::Direction::Input, "Vocilex Output", kOutputCaptureId);
  driver.AddDevice(wave::Direction::Output, "Test Speaker", kSpeakerId);
  if (withVirtualCard) {
    driver.AddDevice(wave::Direction::Output, "Vocilex Microphone", kVirtualMicId);
    driver.AddDevice(wave::Direction::Output, "Vocilex Output", kOutputPlayId);
  }
}

// The newest open stream on a device; null when none.
inline wave::MemoryWaveStream* StreamOn(wave::MemoryWaveDriver& driver, wave::Direction direction,
                                        const std::string& id) {
  wave::MemoryWaveStream* found = nullptr;
  for (wave::MemoryWaveStream* stream : driver.Streams(direction)) {
    if (stream->DeviceId() == id && !stream->Closed()) found = stream;
  }
  return found;
}

// A 44100 Hz mono WAV file of the given samples.
inline bool WriteWav(const std::string& path, const std::vector<int16_t>& samples) {
  SampleBuffer buffer;
  buffer.Allocate(static_cast<uint32_t>(samples.size()));
  buffer.Append(samples.data(), static_cast<uint32_t>(samples.size()));
  return ACSaveBufferToWav(buffer, path);
}

inline std::vector<int16_t> Constant(size_t count, int16_t value) { return std::vector<int16_t>(count, value); }

inline std::vector<int16_t> AsSamples(const std::vector<char>& bytes, size_t from = 0) {
  std::vector<int16_t> samples((bytes.size() - from) / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[from + 2 * i]) |
                                      (static_cast<uint8_t>(bytes[from + 2 * i + 1]) << 8));
  }
  return samples;
}

// One recorded buffer from a capture stream; waits until an output of the block has been
// queued on `written` (when given), then lets every output play what it has and returns the
// samples `written` played for this block.
class BlockDriver {
 public:
  explicit BlockDriver(wave::MemoryWaveDriver& driver) : driver_(driver) {}

  // False when the block did not reach `written` within the wait.
  bool Feed(const std::string& captureId, const std::vector<int16_t>& samples, const std::string& writtenId,
            std::vector<int16_t>* played = nullptr) {
    wave::MemoryWaveStream* capture = StreamOn(driver_, wave::Direction::Input, captureId);
    wave::MemoryWaveStream* output = StreamOn(driver_, wave::Direction::Output, writtenId);
    if (capture == nullptr || output == nullptr) return false;
    const size_t before = output->Played().size();
    const size_t queued = output->QueuedCount();
    if (!capture->CompleteNext(samples.data(), samples.size() * 2)) return false;
    if (!Eventually([&] { return output->QueuedCount() > queued; })) return false;
    PlayAll();
    if (played != nullptr) *played = AsSamples(output->Played(), before);
    return true;
  }

  // Every output plays what it has queued, also while the program closes one of them.
  void PlayAll() { driver_.CompleteAllQueued(wave::Direction::Output); }

  // Samples played on a device since `from` bytes.
  std::vector<int16_t> PlayedOn(const std::string& id, size_t from = 0) {
    wave::MemoryWaveStream* stream = StreamOn(driver_, wave::Direction::Output, id);
    return stream != nullptr ? AsSamples(stream->Played(), from) : std::vector<int16_t>();
  }
  size_t PlayedBytes(const std::string& id) {
    wave::MemoryWaveStream* stream = StreamOn(driver_, wave::Direction::Output, id);
    return stream != nullptr ? stream->Played().size() : 0;
  }

 private:
  wave::MemoryWaveDriver& driver_;
};

}  // namespace vocilex::testing

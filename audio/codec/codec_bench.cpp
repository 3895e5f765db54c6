// Decoding speed of a minute of 48000 Hz stereo sound into 44100 Hz mono engine buffers.
// The real-time factor (seconds of sound decoded per second of work) is reported as
// the counter "realtime".

#include <benchmark/benchmark.h>

#include "audio/codec/audio_codec_mp3.h"
#include "audio/codec/audio_codec_wav.h"
#include "audio/codec/test_support.h"

namespace vocilex {
namespace {

constexpr double kSeconds = 60.0;
const codec_test::PcmLayout kSource{2, 16, 48000};

// At 48000 Hz, kSeconds asks for 2,880,000 samples per channel.
std::vector<uint8_t> SourceWav() {
  return codec_test::WavImage(kSource,
                              codec_test::SinePcm(kSource, static_cast<size_t>(kSource.rate * kSeconds), 440.0, 0.5));
}

// Goes through files in a temporary folder and reads the result into memory before the folder
// object goes out of scope. A failed encode gives an empty vector, which DecodeToEngineBuffers
// reports as a skipped run.
std::vector<uint8_t> SourceMp3() {
  testing::TempFolder dir;
  codec_test::WriteFile(dir.File("in.wav"), SourceWav());
  if (!codec_test::EncodeMp3(dir.File("in.wav"), dir.File("out.mp3"), true, kSource.rate)) return {};
  return codec_test::ReadFile(dir.File("out.mp3"));
}

template <typename Codec>
void DecodeToEngineBuffers(benchmark::State& state, const std::vector<uint8_t>& file) {
  if (file.empty()) {
    state.SkipWithError("no input file");
    return;
  }
  int16_t buffer[882];  // one 20 ms engine buffer
  for (auto _ : state) {
    // A new codec for each iteration makes every pass start at the first sample, so opening and
    // closing are part of the measured time.
    Codec codec;
    codec.Attach(file.data(), static_cast<uint32_t>(file.size()));
    codec.Reset();
    codec.InitCodec();
    while (!codec.IsFinished()) {
      uint32_t bytesRead = 0;
      codec.Read(buffer, sizeof buffer, bytesRead);
      // Keeps the compiler from discarding decoded samples that nothing else reads.
      benchmark::DoNotOptimize(buffer);
    }
  }
  // kIsRate divides by the measured time: 10 iterations taking 2 seconds give 600 / 2 = 300.
  state.counters["realtime"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeWav48kStereo(benchmark::State& state) {
  // Static, so the input is built once, outside the timed loop, even when the library calls this
  // function again with another iteration count.
  static const std::vector<uint8_t> file = SourceWav();
  DecodeToEngineBuffers<AudioCodecWav>(state, file);
}
BENCHMARK(BM_DecodeWav48kStereo)->Unit(benchmark::kMillisecond);

void BM_DecodeMp348kStereo(benchmark::State& state) {
  static const std::vector<uint8_t> file = SourceMp3();
  DecodeToEngineBuffers<AudioCodecMp3>(state, file);
}
BENCHMARK(BM_DecodeMp348kStereo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vocilex

BENCHMARK_MAIN();

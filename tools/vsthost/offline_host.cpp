/*
 * Makes or reads 16-bit samples, runs them through a chain of plug-ins and writes them out. The
 * sound stays in one vector that the caller owns: GenerateSignal or ReadSoundFile fills it,
 * RunThroughPlugins changes it in place and WriteWavFile saves it. The functions that can fail
 * return a text, empty on success.
 */
#include "tools/vsthost/offline_host.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "audio/base/error_texts.h"
#include "audio/base/string_cache.h"
#include "audio/codec/audio_file_stream.h"
#include "audio/codec/wav_writer.h"
#include "audio/codec/wave_format_ex.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_host_settings.h"

namespace vocilex::vsthost {

namespace {

// Clamping comes first, so the rounded value always fits: 1.0 gives 32767 and -1.0 gives -32767.
int16_t toSample(double value) { return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0)); }

}  // namespace

// A fraction of a sample is dropped.
size_t SamplesFor(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kEngineSampleRate); }

std::vector<int16_t> GenerateSignal(SignalKind kind, double frequency, double amplitude, double seconds) {
  const size_t count = SamplesFor(seconds);
  std::vector<int16_t> samples(count, 0);
  // The fixed seed makes every call produce the same noise, which tests compare sample by sample.
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (size_t i = 0; i < count; ++i) {
    switch (kind) {
      case SignalKind::kSine:
        // The phase is computed from i each time instead of being summed up, so rounding errors do
        // not build up over a long signal.
        samples[i] = toSample(
            amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / kEngineSampleRate));
        break;
      case SignalKind::kNoise: samples[i] = toSample(amplitude * uniform(random)); break;
      case SignalKind::kImpulse: samples[i] = i == 0 ? toSample(amplitude) : 0; break;
      case SignalKind::kSilence: break;
    }
  }
  return samples;
}

std::string ReadSoundFile(const std::string& path, std::vector<int16_t>& samples) {
  LoadResStrings();
  AudioFileStream stream;
  const ACErrorNum result = stream.OpenMediaFile(path);
  if (result != AC_OK) return path + ": " + AudioCodecErrorText(result);
  // The loop below ends only on an error or a read of no bytes, so the stream has to come to an
  // end.
  stream.SetLoop(false);
  samples.clear();
  std::vector<int16_t> block(8192);
  for (;;) {
    uint32_t bytesRead = 0;
    const ACErrorNum read = stream.Read(block.data(), static_cast<uint32_t>(block.size() * 2), bytesRead);
    // Samples are kept before the result is checked, so after a failed read the vector holds what
    // was decoded up to then. If the file cannot be opened, the vector is left as it was.
    samples.insert(samples.end(), block.begin(), block.begin() + bytesRead / 2);
    if (read != AC_OK) return path + ": " + AudioCodecErrorText(read);
    if (bytesRead == 0) return {};
  }
}

std::string WriteWavFile(const std::string& path, const std::vector<int16_t>& samples) {
  const auto bytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  if (!ACSaveToWav(samples.data(), bytes, kEngineFormat, path)) return "cannot write " + path;
  return {};
}

std::string RunThroughPlugins(const std::vector<ChainPlugin>& plugins, std::vector<int16_t>& samples,
                              uint32_t blockFrames) {
  if (plugins.size() > kMaxChainLength) return "a chain holds at most three plug-ins";
  // With zero frames the block loop below would never advance.
  if (blockFrames == 0) return "the block size must be at least one frame";
  LoadResStrings();
  // As in the service: plug-ins hear of the engine's block size when they are loaded.
  VstSetBlockSizeHint(blockFrames);
  // Every plug-in is loaded before any sound is processed, so a failed load returns with samples
  // untouched, and the hosts loaded so far are released with the vector.
  std::vector<std::unique_ptr<VcxVstEffect>> chain;
  for (const ChainPlugin& plugin : plugins) {
    auto host = std::make_unique<VcxVstEffect>();
    const VcxVstErrorNum result = host->Load(plugin.path);
    if (result != VST_OK) return plugin.path + ": " + VcxVstErrorText(result);
    std::vector<VstParam> params;
    for (float value : plugin.params) params.push_back(VstParam{value, {}});
    host->SetParams(params);
    chain.push_back(std::move(host));
  }
  // Each block passes through the whole chain before the next one starts, every plug-in reading
  // what the one before it wrote. 13230 samples in blocks of 1000 make 13 full blocks and one of
  // 230.
  for (size_t start = 0; start < samples.size(); start += blockFrames) {
    const auto frames = static_cast<uint32_t>(std::min<size_t>(blockFrames, samples.size() - start));
    // Process is given a size in bytes, two for each mono frame.
    for (auto& host : chain) host->Process(samples.data() + start, frames * 2);
  }
  return {};
}

}  // namespace vocilex::vsthost

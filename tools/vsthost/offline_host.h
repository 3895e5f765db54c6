#pragma once
// Runs engine-format sound (16-bit mono, 44100 Hz) through one plug-in or a chain of up to
// three, through the system's own host VcxVstEffect, block by block as the service does.
// For the command-line host, plug-in tests and benchmarks.
//
// A fault inside a plug-in ends the process with exit code 1 and leaves the crash record in
// the program folder ($VOCILEX_HOME, else the program's own folder), as in the service.

#include <cstdint>
#include <string>
#include <vector>

namespace vocilex::vsthost {

inline constexpr size_t kMaxChainLength = 3;
inline constexpr uint32_t kEngineBlockFrames = 882;  // the service's 20 ms buffer

struct ChainPlugin {
  std::string path;
  std::vector<float> params;  // values for parameters 0, 1, ... in order
};

enum class SignalKind { kSine, kNoise, kImpulse, kSilence };

// Samples in `seconds` of engine-format sound (none for a negative length).
size_t SamplesFor(double seconds);

// A test signal: amplitude is the peak, 0..1 of full scale; noise is uniform and repeatable.
std::vector<int16_t> GenerateSignal(SignalKind kind, double frequency, double amplitude, double seconds);

// Decodes a WAV (or MP3) file into engine format. Empty error text on success.
std::string ReadSoundFile(const std::string& path, std::vector<int16_t>& samples);
// Saves engine-format samples as a WAV file. Empty error text on success.
std::string WriteWavFile(const std::string& path, const std::vector<int16_t>& samples);

// Loads the plug-ins in order, sets their parameters and runs samples through them in place,
// blockFrames at a time (the last block may be shorter). Empty error text on success, else
// which plug-in failed to load and why; nothing is processed then.
std::string RunThroughPlugins(const std::vector<ChainPlugin>& plugins, std::vector<int16_t>& samples,
                              uint32_t blockFrames = kEngineBlockFrames);

}  // namespace vocilex::vsthost

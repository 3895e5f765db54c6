// vsthost: runs a sound file or a generated signal through up to three VST 2 plug-ins with
// the system's own host and writes the result as a WAV file. See kUsage.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/vsthost/command_line.h"
#include "tools/vsthost/offline_host.h"

int main(int argc, char** argv) {
  using namespace vocilex::vsthost;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string error;
  const auto options = ParseCommandLine(arguments, error);
  if (!options) {
    std::fprintf(stderr, "vsthost: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (options->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::vector<int16_t> samples;
  if (!options->input.empty()) {
    error = ReadSoundFile(options->input, samples);
    if (options->secondsGiven) samples.resize(std::min(samples.size(), SamplesFor(options->seconds)));
  } else {
    samples = GenerateSignal(options->signal, options->frequency, options->amplitude, options->seconds);
  }
  if (error.empty()) error = RunThroughPlugins(options->plugins, samples, options->blockFrames);
  if (error.empty()) error = WriteWavFile(options->output, samples);
  if (!error.empty()) {
    std::fprintf(stderr, "vsthost: %s\n", error.c_str());
    return 3;
  }
  return 0;
}

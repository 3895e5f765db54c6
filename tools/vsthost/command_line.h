#pragma once
// The command line of vsthost.

#include <optional>
#include <string>
#include <vector>

#include "tools/vsthost/offline_host.h"

namespace vocilex::vsthost {

struct Options {
  std::string input;  // a sound file, or empty for a generated signal
  SignalKind signal = SignalKind::kSine;
  double frequency = 440.0;
  double amplitude = 0.5;
  double seconds = 1.0;  // the generated signal's length, or the most of the input run
  bool secondsGiven = false;
  uint32_t blockFrames = kEngineBlockFrames;
  std::vector<ChainPlugin> plugins;
  std::string output;
  bool help = false;  // --help or -h: print kUsage and do nothing else
};

extern const char* const kUsage;

// The options, or nothing with error telling what is wrong.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error);

}  // namespace vocilex::vsthost

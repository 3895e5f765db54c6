/*
 * Turns the argument words into an Options value, or nothing and an error text. A first pass looks
 * only for a help word. The second takes the words in pairs, a name and its value, and stores each
 * value as it goes, so options may come in any order except --params, which belongs to the plug-in
 * named last before it. What must be present is checked after that, once all pairs are read. The
 * first error found ends the parse.
 */
#include "tools/vsthost/command_line.h"

#include <charconv>
#include <cmath>

namespace vocilex::vsthost {

const char* const kUsage =
    "usage: vsthost --help\n"
    "       vsthost (--input FILE | --signal sine|noise|impulse|silence)\n"
    "               [--frequency HZ] [--amplitude 0..1] [--seconds S] [--block FRAMES]\n"
    "               --plugin FILE.so [--params V0,V1,...]   (one to three plug-ins, in order)\n"
    "               --output FILE.wav\n"
    "Runs the sound through the plug-ins as the voice service does (16-bit mono, 44100 Hz,\n"
    "blocks of 882 frames unless --block says otherwise) and writes the result. --seconds is the\n"
    "signal's length (default 1), or with --input the most of the file that is run.\n"
    "Exit codes: 0 done, 1 a plug-in faulted, 2 wrong command line, 3 a file or plug-in failed.\n";

namespace {

// The whole text must be a number: "1x" stops before the x and fails, as does an empty text.
// from_chars also reads "nan" and "inf", so the isfinite check is what refuses those.
bool parseNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto [next, status] = std::from_chars(text.data(), end, value);
  return status == std::errc() && next == end && std::isfinite(value);
}

// Appends to params, so a second --params for the same plug-in extends its list. An empty piece is
// an error, as after the comma in "1,".
bool parseParams(const std::string& text, std::vector<float>& params) {
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    double value = 0.0;
    // For the last piece comma is npos, and comma - start is still a huge count that substr cuts
    // at the end of the text: "0.5,1" gives substr(0, 3), then everything from 4.
    if (!parseNumber(text.substr(start, comma - start), value)) return false;
    params.push_back(static_cast<float>(value));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

bool parseSignal(const std::string& text, SignalKind& kind) {
  if (text == "sine")
    kind = SignalKind::kSine;
  else if (text == "noise")
    kind = SignalKind::kNoise;
  else if (text == "impulse")
    kind = SignalKind::kImpulse;
  else if (text == "silence")
    kind = SignalKind::kSilence;
  else
    return false;
  return true;
}

}  // namespace

std::optional<Options> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
  Options options;
  // Options has a default signal, so its value cannot tell whether --signal was given; this flag
  // can.
  bool generated = false;
  // Help stands alone, without a value, so it must be found before the words are paired. It wins
  // even where a value is expected, as in "--output -h".
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return options;
    }
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    // A name in last place has no partner; stopping here keeps the ++i below within the list.
    if (i + 1 >= arguments.size()) {
      error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unexpected " + name;
      return std::nullopt;
    }
    const std::string& value = arguments[++i];
    double number = 0.0;
    if (name == "--input") {
      options.input = value;
    } else if (name == "--signal") {
      if (!parseSignal(value, options.signal)) {
        error = "unknown signal " + value;
        return std::nullopt;
      }
      generated = true;
    } else if (name == "--frequency" || name == "--amplitude" || name == "--seconds" || name == "--block") {
      if (!parseNumber(value, number) || number < 0.0) {
        error = name + " needs a number of at least 0, not " + value;
        return std::nullopt;
      }
      if (name == "--frequency") options.frequency = number;
      if (name == "--amplitude") options.amplitude = std::min(number, 1.0);
      if (name == "--seconds") {
        options.seconds = number;
        options.secondsGiven = true;
      }
      if (name == "--block") {
        // The range is checked before the cast, because converting a double that does not fit
        // uint32_t is undefined. 512.5 is refused, not rounded.
        if (number < 1.0 || number > 65536.0 || number != std::floor(number)) {
          error = "--block needs a whole number of frames from 1 to 65536";
          return std::nullopt;
        }
        options.blockFrames = static_cast<uint32_t>(number);
      }
    } else if (name == "--plugin") {
      if (options.plugins.size() == kMaxChainLength) {
        error = "at most three plug-ins";
        return std::nullopt;
      }
      options.plugins.push_back({value, {}});
    } else if (name == "--params") {
      if (options.plugins.empty()) {
        error = "--params belongs after the --plugin it is for";
        return std::nullopt;
      }
      if (!parseParams(value, options.plugins.back().params)) {
        error = "--params needs numbers separated by commas, not " + value;
        return std::nullopt;
      }
    } else if (name == "--output") {
      options.output = value;
    } else {
      error = "unknown option " + name;
      return std::nullopt;
    }
  }
  // True when both or neither are given: with neither, both sides are true; with both, both are
  // false. An empty --input value counts as not given.
  if (options.input.empty() == !generated) {
    error = "give either --input or --signal";
    return std::nullopt;
  }
  if (options.plugins.empty()) {
    error = "give at least one --plugin";
    return std::nullopt;
  }
  if (options.output.empty()) {
    error = "give --output";
    return std::nullopt;
  }
  return options;
}

}  // namespace vocilex::vsthost

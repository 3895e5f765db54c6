// Every shipped plug-in while a user moves a control as they talk: the controls below switch
// between two legal values before every 20 ms block (the system host's block), and the loudest
// sample heard must stay within twice the loudest sample of either setting held still. A
// plug-in that glides its controls (Pellix) passes through the settings in between, so those
// count as settings it moves between. The figures of each row are printed, for the record of
// what a change costs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/support/testing/plugin_runner.h"

namespace plugintest {
namespace {

constexpr VstInt32 kBlockFrames = 882;  // 20 ms at 44100 Hz
constexpr std::size_t kBlocks = 150;    // 3 s
// Frames filled, delay lines and filters settled: the first 0.5 s is not measured.
constexpr std::size_t kSettleFrames = 22050;

enum class Signal { Tone, Noise };

struct Control {
  VstInt32 index;
  float a, b;  // the values switched between
};

struct Case {
  const char* plugin;
  std::vector<Control> held;      // set once, before the run (a = b)
  std::vector<Control> switched;  // a before even blocks, b before odd ones
  Signal signal;
  bool glides = false;  // the settings in between (tenths of the way) count as steady ones
};

std::vector<float> Input(Signal signal) {
  const std::size_t frames = kBlocks * kBlockFrames;
  return signal == Signal::Tone ? Sine(220.0, 0.3, frames) : Noise(frames, 7, 0.3);
}

// Held: every control at a + share x (b - a); switching: at a and b by turns.
double PeakOf(const Case& c, bool switching, float share = 0.0f) {
  auto plugin = StartPlugin(PluginPath(c.plugin), kBlockFrames);
  for (const Control& control : c.held) plugin->setParameter(control.index, control.a);
  const std::vector<float> input = Input(c.signal);
  double peak = 0.0;
  for (std::size_t block = 0; block < kBlocks; ++block) {
    if (block == 0 || switching) {
      const float at = switching ? static_cast<float>(block % 2) : share;
      for (const Control& control : c.switched)
        plugin->setParameter(control.index, control.a + at * (control.b - control.a));
    }
    const std::size_t start = block * kBlockFrames;
    const std::vector<float> out = plugin->processMono({input.begin() + start, input.begin() + start + kBlockFrames});
    if (start >= kSettleFrames) peak = std::max(peak, PeakMagnitude(out));
  }
  return peak;
}

std::string Describe(const Case& c) {
  auto plugin = StartPlugin(PluginPath(c.plugin));
  std::string text;
  for (const Control& control : c.switched) {
    char values[48];
    std::snprintf(values, sizeof values, " %.2f/%.2f", control.a, control.b);
    text += "[" + std::to_string(control.index) + "]" + plugin->parameterName(control.index) + values + " ";
  }
  return text + (c.signal == Signal::Tone ? "0.3 tone" : "0.3 noise");
}

class ParameterSwitching : public testing::TestWithParam<Case> {};

TEST_P(ParameterSwitching, PeakStaysWithinTwiceTheSteadyPeak) {
  const Case& c = GetParam();
  double steady = 0.0;
  const int steps = c.glides ? 10 : 1;
  for (int step = 0; step <= steps; ++step)
    steady = std::max(steady, PeakOf(c, false, static_cast<float>(step) / steps));
  const double switching = PeakOf(c, true);
  std::printf("%-26s %-52s steady %.3f  switching %.3f  (%.2fx)\n", c.plugin, Describe(c).c_str(), steady, switching,
              switching / steady);
  RecordProperty("steady", std::to_string(steady));
  RecordProperty("switching", std::to_string(switching));
  ASSERT_GT(steady, 0.01) << "the setting is silent: the row measures nothing";
  EXPECT_LE(switching, 2.0 * steady);
}

// Parameter indices per plug-in.
const Case kCases[] = {
    // Lurvane: 0 overlaps, 1 FFT size, 5 pitch.
    {"Lurvane", {}, {{0, 0.0f, 1.0f}}, Signal::Tone},
    {"Lurvane", {}, {{1, 0.2f, 0.8f}}, Signal::Noise},
    {"Lurvane", {}, {{5, 0.25f, 0.5f}}, Signal::Tone},
    {"Lurvane", {}, {{5, 0.5f, 0.75f}}, Signal::Tone},  // up an octave and back
    // Tazmol: the same, pitch 0.2 being a ratio of 1.
    {"Tazmol", {}, {{0, 0.0f, 1.0f}}, Signal::Tone},  // at the default pitch
    {"Tazmol", {{5, 0.2f, 0.2f}}, {{0, 0.0f, 1.0f}}, Signal::Tone},
    {"Tazmol", {{5, 0.2f, 0.2f}}, {{0, 0.5f, 1.0f}, {1, 0.0f, 1.0f}}, Signal::Noise},
    {"Tazmol", {}, {{5, 0.1f, 0.2f}}, Signal::Tone},
    {"Tazmol", {}, {{5, 0.2f, 0.4f}}, Signal::Tone},  // upward
    {"Ferrolune", {}, {{0, 0.0f, 1.0f}}, Signal::Tone},
    {"Ferrolune", {}, {{1, 0.0f, 1.0f}, {2, 0.0f, 1.0f}}, Signal::Noise},
    // TarnwickEditor: 0 cutoff, 1 resonance, 2 envelope amount, 7 mode.
    {"TarnwickEditor", {{1, 0.5f, 0.5f}, {7, 0.5f, 0.5f}}, {{0, 0.25f, 0.75f}}, Signal::Tone},
    {"TarnwickEditor", {{1, 1.0f, 1.0f}}, {{0, 0.0f, 1.0f}, {2, 0.0f, 0.5f}}, Signal::Noise},
    {"DELAY", {}, {{0, 0.0f, 1.0f}, {1, 0.0f, 1.0f}, {2, 0.0f, 1.0f}}, Signal::Tone},
    {"Quenbrook_Skelmire_Stereo", {}, {{0, 0.0f, 1.0f}, {5, 0.0f, 1.0f}}, Signal::Noise},
    {"Quenbrook_Skelmire_Stereo", {}, {{6, 0.0f, 1.0f}}, Signal::Tone},
    // Brindleflux: 0 level, 3 mix, 4 modulation type, 16 oscillator frequency.
    {"Brindleflux", {}, {{3, 0.0f, 1.0f}, {4, 0.0f, 1.0f}}, Signal::Tone},
    {"Brindleflux", {}, {{16, 0.0f, 1.0f}, {0, 0.5f, 1.0f}}, Signal::Noise},
    // Pellix: 0 and 6 filter offsets, 18 depth, 62 envelope depth, 65 wet/dry. Its cutoffs
    // glide, sweeping the resonance through the tone on the way.
    {"Pellix", {}, {{0, 0.0f, 1.0f}, {65, 0.5f, 1.0f}}, Signal::Noise, true},
    {"Pellix", {}, {{6, 0.0f, 1.0f}}, Signal::Tone, true},
    {"Pellix", {}, {{18, 0.0f, 1.0f}, {62, 0.0f, 1.0f}}, Signal::Tone, true},
    // Bravulon: 0 filter type, 1 frequency, 2 resonance (Q up to 20.5).
    {"Bravulon", {{2, 1.0f, 1.0f}}, {{0, 0.0f, 0.5f}}, Signal::Noise},
    {"Bravulon", {{0, 0.5f, 0.5f}}, {{1, 0.0f, 1.0f}, {2, 0.0f, 1.0f}}, Signal::Noise},
    {"Bravulon", {}, {{0, 0.0f, 1.0f}, {1, 0.0f, 0.5f}}, Signal::Tone},
};

INSTANTIATE_TEST_SUITE_P(AllPlugins, ParameterSwitching, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.plugin) + "_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace plugintest

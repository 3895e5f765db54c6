// Shifts down and the unchanged pitch must sound as they always have: the frame engine's output
// for a voice-like signal, compared with output recorded from the engine as it first shipped.
// Shifts up are not covered: their bin mapping was mended since (each source bin now feeds only
// one output bin).
#include "plugins/support/spectral/spectral_frame_engine.h"

#include "plugins/support/spectral/shifter_policies.h"
#include "plugins/support/testing/signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace spectral {
namespace {

struct RecordedCase {
  bool tazmol;
  FrameControls controls;
  int fftOrder;
  int overlaps;
  int window;
};

// Unshifted and downward settings of both builds, with and without gate and blur, over several
// frame lengths, overlaps and windows.
constexpr RecordedCase kCases[] = {
    {false, {.pitch = 0.5f}, 10, 4, 0},
    {false, {.gate = 0.001f, .blur = 0.3f, .pitch = 0.25f}, 10, 4, 0},
    {false, {.pitch = 0.5f - 7.0f / 48.0f}, 11, 6, 1},
    {false, {.blur = 0.6f, .pitch = 0.0f}, 9, 3, 2},
    {true, {.pitch = 0.2f}, 10, 4, 0},
    {true, {.gate = 0.002f, .blur = 0.5f, .pitch = 0.1f}, 12, 8, 3},
    {true, {.pitch = 0.0f}, 8, 2, 0},
};
constexpr int kLength = 16384;
constexpr int kFirstRecorded = 12288;
constexpr int kRecordedStep = 32;
constexpr int kRecordedPerCase = (kLength - kFirstRecorded) / kRecordedStep;

// Harmonics of 180 Hz falling off by 1/h, with a little noise: bins with and without energy.
std::vector<float> VoiceLikeInput() {
  std::vector<float> input = plugintest::Noise(kLength, 11, 0.01);
  for (int h = 1; h <= 12; ++h) {
    const std::vector<float> partial = plugintest::Sine(180.0 * h, 0.3 / h, kLength);
    for (int i = 0; i < kLength; ++i) input[i] += partial[i];
  }
  return input;
}

template <class Policy>
std::vector<double> RecordedSamples(const RecordedCase& c, const std::vector<float>& input) {
  SpectralFrameEngine<Policy> engine;
  engine.SetFftOrder(c.fftOrder);
  engine.SetOverlapCount(c.overlaps);
  engine.SetWindowType(c.window);
  engine.SetControls(c.controls);
  // A host's first block releases the frames that the overlap setting restarted.
  engine.ReleaseRestartedFrames();
  std::vector<double> recorded;
  for (int i = 0; i < kLength; ++i) {
    const double y = engine.Tick(input[i]);
    if (i >= kFirstRecorded && (i - kFirstRecorded) % kRecordedStep == 0) recorded.push_back(y);
  }
  return recorded;
}

std::vector<double> Samples(const RecordedCase& c, const std::vector<float>& input) {
  return c.tazmol ? RecordedSamples<TazmolPolicy>(c, input) : RecordedSamples<LurvanePolicy>(c, input);
}

constexpr double kRecorded[] = {
#include "plugins/support/spectral/recorded_output.inc"
};
static_assert(std::size(kRecorded) == std::size(kCases) * kRecordedPerCase);

// The recording was made with the library's atan2, sine and cosine; the engine's polynomials
// agree with them to about 1e-12 rad, which moves no sample by more than 1e-9 of full scale.
// With VOCILEX_PRINT_RECORDING set it also prints the engine's output as a new table (only for
// a deliberate change of sound: the table is the shipped engine's output).
TEST(FrameEngineRecordedOutput, UnshiftedAndDownwardShiftsAreUnchanged) {
  const std::vector<float> input = VoiceLikeInput();
  std::vector<std::vector<double>> output;
  for (const RecordedCase& c : kCases) output.push_back(Samples(c, input));
  if (std::getenv("VOCILEX_PRINT_RECORDING") != nullptr) {
    for (const auto& samples : output) {
      for (double y : samples) std::printf("%a,\n", y);
    }
  }
  double worst = 0.0;
  for (std::size_t c = 0; c < std::size(kCases); ++c) {
    const std::vector<double>& samples = output[c];
    ASSERT_EQ(samples.size(), std::size_t{kRecordedPerCase});
    const std::span<const double> expected(kRecorded + c * kRecordedPerCase, kRecordedPerCase);
    for (int i = 0; i < kRecordedPerCase; ++i) {
      worst = std::max(worst, std::fabs(samples[i] - expected[i]));
      ASSERT_NEAR(samples[i], expected[i], 1e-9) << "case " << c << " sample " << i;
    }
  }
  std::printf("largest difference from the recording: %.3g\n", worst);
}

}  // namespace
}  // namespace spectral

/*
 * Checks pitch, length and seam-free joining of SampleRateConverter output against sine signals.
 * Sine builds the input, ConvertInSlices pushes it through Process and then Flush, and the tests
 * measure or compare the collected output. ConvertInSlices leaves the converter flushed, so a
 * second signal needs Restart first.
 */
#include "platform/resample/sample_rate_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vocilex {
namespace {

// Peak amplitude is 0.5, which leaves headroom for ripple from the filter.
std::vector<float> Sine(double frequency, double rate, size_t count) {
  std::vector<float> samples(count);
  for (size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
  }
  return samples;
}

// Frequency from rising zero crossings, ignoring the edges where the filter settles.
double MeasureFrequency(const std::vector<float>& samples, double rate) {
  // A tenth of the samples is left out at both ends, so 44100 samples are searched from 4411 up to
  // 39689.
  const size_t skip = samples.size() / 10;
  size_t first = 0, last = 0, crossings = 0;
  for (size_t i = skip + 1; i + skip < samples.size(); ++i) {
    if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  // n crossings enclose n - 1 periods. Crossings at 100, 144 and 188 at 44100 Hz give 2 * 44100 /
  // 88, about 1002 Hz.
  return (crossings - 1) * rate / static_cast<double>(last - first);
}

// Feeds the signal in slices of sliceLength and drains the tail.
std::vector<float> ConvertInSlices(SampleRateConverter& converter, const std::vector<float>& input,
                                   size_t sliceLength) {
  std::vector<float> output;
  std::vector<float> scratch(converter.MaxOutputFor(sliceLength));
  for (size_t at = 0; at < input.size(); at += sliceLength) {
    const size_t count = std::min(sliceLength, input.size() - at);
    const size_t produced = converter.Process(input.data() + at, count, scratch.data(), scratch.size());
    output.insert(output.end(), scratch.begin(), scratch.begin() + produced);
  }
  // One Flush may fill scratch before the tail is empty, so the loop runs until a call returns 0.
  while (size_t produced = converter.Flush(scratch.data(), scratch.size())) {
    output.insert(output.end(), scratch.begin(), scratch.begin() + produced);
  }
  return output;
}

TEST(SampleRateConverterTest, KeepsLengthAndPitchAcrossRates) {
  for (double rate : {8000.0, 22050.0, 48000.0, 96000.0}) {
    SCOPED_TRACE(rate);
    SampleRateConverter converter;
    ASSERT_TRUE(converter.Open(rate, 44100.0));
    const size_t count = static_cast<size_t>(rate);  // one second
    // Slices of 0.4 s do not divide the second evenly: at 8000 Hz they hold 3200, 3200 and 1600
    // samples, so a short last slice is covered too.
    const std::vector<float> output =
        ConvertInSlices(converter, Sine(1000.0, rate, count), static_cast<size_t>(rate * 0.4));
    EXPECT_NEAR(static_cast<double>(output.size()), 44100.0, 1.0);
    EXPECT_NEAR(MeasureFrequency(output, 44100.0), 1000.0, 2.0);
    EXPECT_FALSE(converter.failed());
  }
}

TEST(SampleRateConverterTest, SlicesJoinWithoutSeamAndRestartForgetsTheSignal) {
  const std::vector<float> input = Sine(440.0, 22050.0, 22050);
  SampleRateConverter whole;
  ASSERT_TRUE(whole.Open(22050.0, 44100.0));
  const std::vector<float> reference = ConvertInSlices(whole, input, input.size());

  SampleRateConverter sliced;
  ASSERT_TRUE(sliced.Open(22050.0, 44100.0));
  // Odd slice lengths: state must carry over from one call to the next.
  std::vector<float> first = ConvertInSlices(sliced, input, 1013);
  // The first pass ended in a flush; without this call the converter would not take the second
  // signal.
  sliced.Restart();
  std::vector<float> second = ConvertInSlices(sliced, input, 777);
  ASSERT_EQ(first.size(), reference.size());
  ASSERT_EQ(second.size(), reference.size());
  for (size_t i = 0; i < reference.size(); ++i) {
    ASSERT_NEAR(first[i], reference[i], 1e-4) << i;
    ASSERT_NEAR(second[i], reference[i], 1e-4) << i;
  }
}

TEST(SampleRateConverterTest, RefusesRatesThatAreNotPositive) {
  SampleRateConverter converter;
  EXPECT_FALSE(converter.Open(0.0, 44100.0));
  EXPECT_FALSE(converter.Open(44100.0, -1.0));
  EXPECT_FALSE(converter.IsOpen());
  float out[4];
  // With no handle open, Process returns before it touches the buffer.
  EXPECT_EQ(converter.Process(out, 0, out, 4), 0u);
}

}  // namespace
}  // namespace vocilex

/*
 * Measures a range of recorded samples: the pitch and level of a tone, the breaks in its
 * repetition, and where sound begins. The functions keep no state and only read the samples.
 */
#include "audio/engine/probe/signal_analysis.h"

#include <cmath>
#include <cstdlib>

namespace vocilex::probe {

double ZeroCrossingFrequency(const int16_t* samples, size_t begin, size_t end, uint32_t rate) {
  size_t first = 0, last = 0, crossings = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // The crossings enclose one period fewer than their number: crossings at 10, 110 and 210 at a
  // rate of 44100 give 2 * 44100 / 200 = 441 Hz.
  return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

double Rms(const int16_t* samples, size_t begin, size_t end) {
  if (end <= begin) return 0;
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(end - begin));
}

size_t PeriodBreaks(const int16_t* samples, size_t begin, size_t end, size_t period, int threshold) {
  size_t breaks = 0;
  // The first period has nothing earlier to compare with, so a range no longer than one period
  // gives 0.
  for (size_t i = begin + period; i < end; ++i) {
    if (std::abs(static_cast<int>(samples[i]) - samples[i - period]) > threshold) ++breaks;
  }
  return breaks;
}

size_t PeriodBreakPlaces(const int16_t* samples, size_t begin, size_t end, size_t period, int threshold) {
  size_t places = 0;
  size_t last = 0;
  for (size_t i = begin + period; i < end; ++i) {
    if (std::abs(static_cast<int>(samples[i]) - samples[i - period]) <= threshold) continue;
    // The distance runs from the last broken sample, not from the start of the place: with a
    // period of 100, breaks at 500, 580 and 660 are one place, and one at 800 opens a second.
    if (places == 0 || i - last > period) ++places;
    last = i;
  }
  return places;
}

size_t FirstAbove(const int16_t* samples, size_t begin, size_t end, int threshold) {
  for (size_t i = begin; i < end; ++i) {
    if (std::abs(static_cast<int>(samples[i])) > threshold) return i;
  }
  return end;
}

}  // namespace vocilex::probe

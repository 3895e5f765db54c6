#pragma once
// Measurements of recorded test signals.

#include <cstddef>
#include <cstdint>

namespace vocilex::probe {

// Frequency from the rising zero crossings of samples [begin, end).
double ZeroCrossingFrequency(const int16_t* samples, size_t begin, size_t end, uint32_t rate);
double Rms(const int16_t* samples, size_t begin, size_t end);
// Samples in [begin, end) that differ by more than `threshold` from the sample one
// period earlier: zero for a steady tone, many where a piece went missing or repeated.
size_t PeriodBreaks(const int16_t* samples, size_t begin, size_t end, size_t period, int threshold);
// The places where such breaks happen: broken samples less than a period apart belong to one
// place (one lost or repeated piece breaks up to a period of samples).
size_t PeriodBreakPlaces(const int16_t* samples, size_t begin, size_t end, size_t period, int threshold);
// Index of the first sample whose magnitude exceeds `threshold` at or after begin; end when none.
size_t FirstAbove(const int16_t* samples, size_t begin, size_t end, int threshold);

}  // namespace vocilex::probe

#pragma once
// The two builds of the spectral pitch shifter differ only in these rules: how the pitch
// value becomes a frequency ratio, how strong the spectral gate is and what it does to bin 0,
// and whether pausing the effect forgets the audio held in the frames. The frame engine and the
// effect take one of these as a template argument.

#include <cmath>

namespace spectral {

// Lurvane: pitch in semitones, -24..+24 around the middle of the control.
struct LurvanePolicy {
  static constexpr float kDefaultPitch = 0.5f;
  static constexpr bool kSuspendClearsFrames = true;
  static constexpr bool kShowsPitchAsRatio = false;  // shows semitones

  static float Semitones(float pitch) { return (pitch - 0.5f) * 48.0f; }

  // Kept in single precision on purpose: in float the octave ratios come out as 0.5f and
  // (just below) 2.0f, so that bin k of an octave shift maps to bin 2k or k/2 exactly.
  // Double precision lands a hair above 2 and truncation then drops every even bin by one.
  static float PitchRatio(float pitch) { return std::pow(10.0f, Semitones(pitch) * 0.0250858330592497f); }

  // Gate threshold of bin k >= 1 is gate * GateScale / k; it grows steeply with the frame
  // length because unscaled FFT magnitudes do.
  static double GateScale(int fftOrder) {
    const double lifted = fftOrder - 6.5;
    return 10.0 * lifted * lifted * lifted * lifted;
  }
  static bool GatesBinZero(float /*gate*/) { return true; }
};

// Tazmol, the earlier build: a linear pitch law, a milder gate that leaves bin 0 alone while the
// gate is off, and frames that keep their audio over a pause.
struct TazmolPolicy {
  static constexpr float kDefaultPitch = 0.25f;
  static constexpr bool kSuspendClearsFrames = false;
  static constexpr bool kShowsPitchAsRatio = true;

  static float PitchRatio(float pitch) { return 0.25f + 3.75f * pitch; }
  static double GateScale(int fftOrder) { return 10.0 * fftOrder; }
  // Bin 0's threshold would be gate * scale / 0: infinite (gated) for any gate above 0.
  static bool GatesBinZero(float gate) { return gate > 0.0f; }
};

}  // namespace spectral

#pragma once
// The TarnwickEditor sound kernel: an envelope-controlled resonant filter (five-stage
// low-pass in mode A, table-driven two-pole band-pass in mode B), a drive stage and two
// cross-fed delay lines. Plain functions over one state record that the caller allocates
// zero-filled; the kernel never allocates. Nothing here knows the sample rate: every time
// constant is per sample (at 44100 Hz the delay spans 0 to 1.2 s).
//
// Threads: set-parameter and process calls on one state must not overlap (the effect
// relies on its host to serialise them). The process functions are real-time safe.

#include <cstddef>
#include <cstdint>

namespace tarnwick {

constexpr int kDelayLineCells = 70000;
constexpr int kMaxDelayLength = 52920;

// The settings a filter's memory was made under.
struct TarnwickFilterSettings {
  float cutoff, resonance, envelopeAmount;
};

// A filter whose settings were replaced, running on with its memory while it fades out and
// the filter under the new settings, started empty, fades in.
struct TarnwickFilterFade {
  TarnwickFilterSettings settings;
  float s1, s2, s3, s4, s5;   // low-pass memory
  float bandP, prev1, prev2;  // band-pass memory
  std::int32_t bandPass;      // which of the two it is
  std::int32_t length;        // samples; 0: no fade
  std::int32_t done;
};

struct TarnwickDspState {
  std::int32_t initialised;  // 0 until the first set-parameter call
  float cutoff;
  float resonance;
  float envelopeAmount;
  float attack;
  float release;
  float drive;
  float delayAmount;
  float feedback;
  std::int32_t delayLength;  // 0..kMaxDelayLength samples
  std::int32_t positionA;
  std::int32_t positionB;
  float lineA[kDelayLineCells];
  float lineB[kDelayLineCells];
  float s1, s2, s3, s4, s5;                 // low-pass stage outputs
  float envelope;                           // shared by both modes
  float peak;                               // shared by both modes
  float bandP;                              // last band-pass output (fed back by the resonance)
  float prev1, prev2;                       // last two resonator values
  TarnwickFilterSettings lowPassSettings;   // of s1..s5
  TarnwickFilterSettings bandPassSettings;  // of bandP, prev1, prev2
  TarnwickFilterFade fade;
};

// One row of the band-pass coefficient table.
struct TarnwickBandRow {
  float gain, a1, a2;
};
// Rows 0 to 6 are resonators centred at about 57, 143, 382, 955, 2297, 5836 and 16201 Hz
// (at 44100 Hz); row 7 exists only as the zero-weight partner of row 6.
extern const TarnwickBandRow TarnwickBandTable[8];

std::size_t TarnwickDspStateSize();

// The effect's live parameter values 0 to 6, 8 and 9, each limited to 0..1 (NaN as 0).
void TarnwickDspSetParamsA(float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p8, float p9,
                           TarnwickDspState* state);
void TarnwickDspSetParamsB(float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p8, float p9,
                           TarnwickDspState* state);

// The two inputs are summed; out0 carries delay line A, out1 line B. The plain forms add
// into the outputs, the Replacing forms overwrite them. frames <= 0 does nothing.
void TarnwickDspProcessA(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                         TarnwickDspState* state);
void TarnwickDspProcessB(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                         TarnwickDspState* state);
void TarnwickDspProcessReplacingA(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                                  TarnwickDspState* state);
void TarnwickDspProcessReplacingB(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                                  TarnwickDspState* state);

}  // namespace tarnwick

/*
 * Turns unit-range parameters into kernel settings and runs samples through filter, drive and
 * delay. For each sample the inputs are summed and scaled up, the envelope and peak followers
 * move, the filter of the chosen mode runs with its drive, and the result enters the delay lines
 * and is scaled back. Both modes share the followers, the delay lines and the single fade record,
 * but keep separate filter memories. A set-parameter call for a mode has to come before processing
 * in it, since it supplies the settings and the first one resets the state.
 */
#include "plugins/tarnwickeditor/tarnwick_dsp.h"

#include <algorithm>
#include <cmath>

#include "plugins/support/common/unit_value.h"

namespace tarnwick {

using plugincommon::ClampUnit;

const TarnwickBandRow TarnwickBandTable[8] = {
    {0.002557974f, -1.9948112f, 0.9948841f}, {0.006370087f, -1.986806f, 0.9872598f},
    {0.016800761f, -1.963206f, 0.9663985f},  {0.04085782f, -1.8988473f, 0.91828436f},
    {0.09140073f, -1.7119923f, 0.8171985f},  {0.18456729f, -1.0703824f, 0.63086545f},
    {0.3760778f, 0.66952884f, 0.24784437f},  {0.0f, 0.0f, 0.0f},
};

std::size_t TarnwickDspStateSize() { return sizeof(TarnwickDspState); }

namespace {

// The kernel scales the signal to 16-bit range; this small offset keeps the detector
// (and so the envelope) from ever settling at exactly 0 on digital silence.
constexpr float kInputOffset = 0.00001f;
constexpr float kOutputLimit = 32766.0f;
// Two equal inputs sum to 65536 times their value, so this scale brings them back to unity; with
// the limit above, an output stays within about 0.49997 before any adding.
constexpr float kOutputScale = 1.0f / 65536.0f;
constexpr float kSaturationLimit = 32767.0f;

float Clamp(float v, float low, float high) {
  if (v > high) return high;
  if (v < low) return low;
  return v;
}

enum class Mode { LowPass, BandPass };

void ClearFilter(Mode mode, TarnwickDspState* s) {
  if (mode == Mode::LowPass) {
    s->s1 = s->s2 = s->s3 = s->s4 = s->s5 = 0.0f;
  } else {
    s->bandP = s->prev1 = s->prev2 = 0.0f;
  }
}

// 30 ms at 44100 Hz: long enough for the new filter to build up past its onset ringing.
constexpr std::int32_t kFadeFrames = 1323;

// The filter of `mode`, made under `old`, fades out; the one under the new settings starts
// empty. A change that arrives before a pending fade began keeps the filter that fade
// replaces; one during a fade fades out what plays now. A filter with empty memory (nothing
// processed yet) has nothing to ring out.
void StartFade(Mode mode, const TarnwickFilterSettings& old, TarnwickDspState* s) {
  TarnwickFilterFade& fade = s->fade;
  const bool bandPass = mode == Mode::BandPass;
  // The exact comparison works because cleared memory is exactly 0, while the input offset makes
  // it nonzero once samples have run.
  const bool empty = bandPass ? s->bandP == 0.0f && s->prev1 == 0.0f && s->prev2 == 0.0f
                              : s->s1 == 0.0f && s->s2 == 0.0f && s->s3 == 0.0f && s->s4 == 0.0f && s->s5 == 0.0f;
  // If the cutoff goes from 0.2 to 0.4 to 0.6 with no processing in between, the fade still holds
  // the filter made at 0.2.
  const bool pending = fade.length > 0 && fade.done == 0 && (fade.bandPass != 0) == bandPass;
  if (!pending) {
    if (empty) return;
    // There is one fade record, so a filter that was still fading out is dropped here in favour of
    // the one now playing.
    fade.settings = old;
    fade.s1 = s->s1, fade.s2 = s->s2, fade.s3 = s->s3, fade.s4 = s->s4, fade.s5 = s->s5;
    fade.bandP = s->bandP, fade.prev1 = s->prev1, fade.prev2 = s->prev2;
    fade.bandPass = bandPass ? 1 : 0;
  }
  fade.length = kFadeFrames;
  fade.done = 0;
  // Clearing comes last because the memory was copied into the fade just above.
  ClearFilter(mode, s);
}

void SetParams(Mode mode, float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p8, float p9,
               TarnwickDspState* s) {
  p0 = ClampUnit(p0), p1 = ClampUnit(p1), p2 = ClampUnit(p2), p3 = ClampUnit(p3), p4 = ClampUnit(p4);
  p5 = ClampUnit(p5), p6 = ClampUnit(p6), p8 = ClampUnit(p8), p9 = ClampUnit(p9);
  if (mode == Mode::LowPass) {
    // At most 0.8, which keeps w in LowPassStep at 0.2 or more.
    s->cutoff = 0.8f * p0;
    // 0.8 x 2.76 as a double product: the resonance scale is kept bit for bit.
    s->resonance = static_cast<float>((2.0f * p1 - p1 * p1) * 2.2079999999999997);
  } else {
    s->cutoff = p0;
    s->resonance = p1;
  }
  s->envelopeAmount = p2;
  s->attack = p8;
  s->release = p9;
  s->drive = p3;
  s->delayAmount = p4;
  s->feedback = p6;
  // The fraction is cut off: 0.5 gives 26460 samples. The longest delay stays well inside the
  // 70000 cells of a line.
  s->delayLength = static_cast<std::int32_t>(p5 * static_cast<float>(kMaxDelayLength));
  // The filter's memory was made under the settings it last ran with; fed back through the
  // resonance under new ones (the envelope amount moves the cutoff too) it bangs, up to full
  // scale from a 0.3 tone, so it is faded out. The other mode's filter keeps its memory.
  const TarnwickFilterSettings now{s->cutoff, s->resonance, s->envelopeAmount};
  TarnwickFilterSettings& made = mode == Mode::LowPass ? s->lowPassSettings : s->bandPassSettings;
  // Each mode is compared with the settings it last had itself, so returning to a mode with
  // unchanged settings starts no fade. Before the first call the stored settings are just zeros
  // and do not count as a change.
  if (s->initialised != 0 &&
      (made.cutoff != now.cutoff || made.resonance != now.resonance || made.envelopeAmount != now.envelopeAmount))
    StartFade(mode, made, s);
  // Must follow StartFade, which reads the old settings through this same reference.
  made = now;
  // Runs once per state. Later calls leave followers and delay positions alone, so a parameter
  // change does not interrupt the echoes. The delay lines are not cleared here; they rely on the
  // zero-filled allocation.
  if (s->initialised == 0) {
    s->envelope = 0.0f;
    s->peak = 0.0f;
    s->positionA = 0;
    s->positionB = 0;
    ClearFilter(mode, s);
    s->initialised = 1;
  }
}

// Per-call values shared by both modes.
struct CallConstants {
  float dry;
  std::int32_t half;
  float releaseFactor;
};

CallConstants MakeCallConstants(const TarnwickDspState* s) {
  // Line B runs at half the length of line A. The release factor goes from 0.999 to 0.999999 per
  // sample; at 0.999 the envelope halves in about 693 samples.
  return {1.0f - s->delayAmount, s->delayLength / 2, 0.999f + 0.000999f * s->release};
}

float FollowPeak(float detector, float peak) {
  // Rises by 1/201 of the gap: from peak 0, a detector value of 2.01 gives 0.01. The fall is
  // slower, 0.01 percent per sample.
  if (detector > peak) return (detector + 200.0f * peak) * 0.0049751243f;
  return peak * 0.9999f;
}

// Feeds z into the two cross-fed delay lines and writes or adds the two outputs.
template <bool Replacing>
inline void DelayAndOutput(float z, const CallConstants& k, TarnwickDspState* s, float* out0, float* out1,
                           std::int32_t i) {
  // Both cells are read before either is written, since the writes replace them and each line is
  // fed from the other's old value.
  const float rA = s->lineA[s->positionA];
  const float rB = s->lineB[s->positionB];
  s->lineB[s->positionB] = s->feedback * rA + z;
  s->lineA[s->positionA] = s->feedback * rB + z;
  const float oA = rA * s->delayAmount + k.dry * z;
  const float oB = rB * s->delayAmount + k.dry * z;
  // The position runs from 0 to delayLength + 1, so a cell is read again after delayLength + 2
  // samples; the highest index is 52921. If the delay was shortened below the current position,
  // the next step wraps to 0.
  s->positionA = s->positionA > s->delayLength ? 0 : s->positionA + 1;
  s->positionB = s->positionB > k.half ? 0 : s->positionB + 1;
  // Only the outputs are limited; the delay lines keep the unlimited values.
  const float yA = Clamp(oA, -kOutputLimit, kOutputLimit) * kOutputScale;
  const float yB = Clamp(oB, -kOutputLimit, kOutputLimit) * kOutputScale;
  if constexpr (Replacing) {
    out0[i] = yA;
    out1[i] = yB;
  } else {
    out0[i] += yA;
    out1[i] += yB;
  }
}

float Saturate(float y, float peak) {
  // The gain is 48 at peak 0 and 84 at peak 2, so at peak 0 a value beyond about 683 already
  // clips.
  return Clamp(y * (30.0f + 18.0f * (peak + 1.0f)), -kSaturationLimit, kSaturationLimit);
}

struct LowPassMemory {
  float s1, s2, s3, s4, s5;
};

// One sample through the five-stage low-pass and the drive.
inline float LowPassStep(float x, float envelope, float peak, float drive, const TarnwickFilterSettings& settings,
                         LowPassMemory& m) {
  const float amount = settings.envelopeAmount, resonance = settings.resonance;
  // With amount 0 the factor is 1 and the envelope has no effect. With amount 1 it starts at 0.25
  // and reaches the cap of 1 at envelope 0.5.
  float g = (1.5f * envelope + 0.25f) * amount + (1.0f - amount);
  if (g > 1.0f) g = 1.0f;
  const float c = settings.cutoff * g;
  const float w = 1.0f - c;
  const float w2 = w * w;
  // A cutoff of 0.8 gives a = 0.0064, so a stage nearly follows its input; a cutoff of 0 gives a =
  // 100, and a stage moves 1/101 of the way per sample.
  const float a = 100.0f * (w2 * w2 * w2);
  const float b = 1.0f / (a + 1.0f);
  // Uses the stage values of the previous sample, so it must come before the updates below. When
  // all stages hold the same level the sum is 0, and resonance leaves a steady signal alone.
  const float fr = (m.s5 - m.s3 + m.s2 - m.s1) * (c + 1.0f) * 0.5f * resonance * 0.8f;
  m.s1 = (x - fr + a * m.s1) * b;
  m.s2 = (m.s1 + a * m.s2) * b;
  m.s3 = (m.s2 + a * m.s3) * b;
  m.s4 = (m.s3 + a * m.s4) * b;
  m.s5 = (m.s4 + a * m.s5) * b;
  // The louder the input, the lower the gain: 2 at envelope 0, 1 at envelope 1.
  const float y = (2.0f - envelope) * m.s5;
  const float d = Saturate(y, peak);
  return (y + 0.21f * drive * d) / (drive + 1.0f) / (1.0f + 0.25f * resonance);
}

struct BandPassMemory {
  float p, prev1, prev2;
};

// One sample through the table-driven band-pass and the drive.
inline float BandPassStep(float x, float envelope, float peak, float drive, const TarnwickFilterSettings& settings,
                          BandPassMemory& m) {
  const float amount = settings.envelopeAmount, resonance = settings.resonance;
  // Maps 0..1 to -1..1; at 0.5 there is no feedback.
  const float resonanceFeedback = 2.0f * resonance - 1.0f;
  float q = (amount * envelope + (1.0f - amount)) * settings.cutoff * 6.0f;
  // Written as a negation so that NaN also becomes 0 before the conversion to int.
  if (!(q >= 0.0f)) q = 0.0f;
  if (q > 6.0f) q = 6.0f;
  // With amount 0 and cutoff 0.25, q is 1.5: row 1 and f = 0.5, the mean of rows 1 and 2. At q = 6
  // the row above is row 7 with weight 0, which keeps the lookup inside the table.
  const int row = static_cast<int>(q);
  const float f = q - static_cast<float>(row);
  const TarnwickBandRow& lo = TarnwickBandTable[row];
  const TarnwickBandRow& hi = TarnwickBandTable[row + 1];
  const float gain = (1.0f - f) * lo.gain + f * hi.gain;
  const float a1 = (1.0f - f) * lo.a1 + f * hi.a1;
  const float a2 = (1.0f - f) * lo.a2 + f * hi.a2;
  const float u = x + resonanceFeedback * m.p;
  const float v = gain * u - a1 * m.prev1 - a2 * m.prev2;
  // Needs the value from two samples back, so it comes before the shift. The difference cancels a
  // constant level.
  const float bp = v - m.prev2;
  m.prev2 = m.prev1;
  m.prev1 = v;
  m.p = bp;
  const float y = (3.0f - envelope) * bp;
  const float d = Saturate(y, peak);
  return (y + 0.21f * drive * d) / (1.0f + 0.25f * drive) / (1.0f + 0.5f * resonance);
}

// The weight of the new filter at the fade's next sample, and one step on.
float NextFadeWeight(TarnwickFilterFade& fade) {
  // Counting first makes the weights run from 1/1323 to exactly 1, so the old filter is silent
  // when the fade ends. The weight is taken before length is zeroed, which marks the fade as over.
  ++fade.done;
  const float weight = static_cast<float>(fade.done) / static_cast<float>(fade.length);
  if (fade.done == fade.length) fade.length = fade.done = 0;
  return weight;
}

template <bool Replacing>
void ProcessLowPass(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                    TarnwickDspState* s) {
  if (frames <= 0) return;
  const CallConstants k = MakeCallConstants(s);
  // Attack 0 makes the envelope jump straight to the detector; 0.5 moves it 1/5001 of the gap per
  // sample.
  const float kA = s->attack * 10000.0f;
  const float gA = 1.0f / (kA + 1.0f);
  // A slower attack also raises the detector gain, from 0.000075 at 0 to 0.0001875 at 1.
  const float gin = static_cast<float>((1.0f + 1.5f * s->attack) * 2.25 * 3.3333333333333335e-05);
  const TarnwickFilterSettings settings{s->cutoff, s->resonance, s->envelopeAmount};
  const float drive = s->drive;
  float envelope = s->envelope, peak = s->peak;
  LowPassMemory m{s->s1, s->s2, s->s3, s->s4, s->s5};
  TarnwickFilterFade& fade = s->fade;
  if (fade.bandPass != 0) fade.length = fade.done = 0;  // the other mode's filter
  LowPassMemory old{fade.s1, fade.s2, fade.s3, fade.s4, fade.s5};
  // Fixed before the loop because NextFadeWeight zeroes the fade's length at its end. In 512-frame
  // blocks a fade takes 512, 512 and 299 samples.
  const std::int32_t fadeFrames = std::min(frames, fade.length - fade.done);
  for (std::int32_t i = 0; i < frames; ++i) {
    const float x = (in0[i] + in1[i]) * 32768.0f + kInputOffset;
    const float detector = std::fabs(x) * gin;
    envelope = detector > envelope ? (envelope * kA + detector) * gA : envelope * k.releaseFactor;
    peak = FollowPeak(detector, peak);
    float z = LowPassStep(x, envelope, peak, drive, settings, m);
    if (i < fadeFrames) {
      // Both filters get the same input, envelope and peak; they differ only in settings and
      // memory.
      const float faded = LowPassStep(x, envelope, peak, drive, fade.settings, old);
      const float weight = NextFadeWeight(fade);
      z = weight * z + (1.0f - weight) * faded;
    }
    // Both inputs at i were read before this writes the outputs at i, so an output may share an
    // input's buffer. The delay lines receive the blended signal, so the fade is in the echoes
    // too.
    DelayAndOutput<Replacing>(z, k, s, out0, out1, i);
  }
  s->envelope = envelope, s->peak = peak;
  s->s1 = m.s1, s->s2 = m.s2, s->s3 = m.s3, s->s4 = m.s4, s->s5 = m.s5;
  fade.s1 = old.s1, fade.s2 = old.s2, fade.s3 = old.s3, fade.s4 = old.s4, fade.s5 = old.s5;
}

template <bool Replacing>
void ProcessBandPass(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                     TarnwickDspState* s) {
  if (frames <= 0) return;
  const CallConstants k = MakeCallConstants(s);
  // A tenth of the low-pass scale: attack 0.5 moves the envelope 1/501 of the gap per sample.
  const float kB = s->attack * 1000.0f;
  const float gB = 1.0f / (kB + 1.0f);
  const TarnwickFilterSettings settings{s->cutoff, s->resonance, s->envelopeAmount};
  const float drive = s->drive;
  float envelope = s->envelope, peak = s->peak;
  BandPassMemory m{s->bandP, s->prev1, s->prev2};
  TarnwickFilterFade& fade = s->fade;
  if (fade.bandPass == 0) fade.length = fade.done = 0;  // the other mode's filter
  BandPassMemory old{fade.bandP, fade.prev1, fade.prev2};
  const std::int32_t fadeFrames = std::min(frames, fade.length - fade.done);
  for (std::int32_t i = 0; i < frames; ++i) {
    const float x = (in0[i] + in1[i]) * 32768.0f + kInputOffset;
    // Unlike in the low-pass, this gain does not depend on attack; 0.3 on both inputs gives about
    // 1.5.
    const float detector = std::fabs(x) * 0.0000762939453125f;  // 5 / 65536
    envelope = detector > envelope ? (envelope * kB + detector) * gB : envelope * k.releaseFactor;
    peak = FollowPeak(detector, peak);
    float z = BandPassStep(x, envelope, peak, drive, settings, m);
    if (i < fadeFrames) {
      const float faded = BandPassStep(x, envelope, peak, drive, fade.settings, old);
      const float weight = NextFadeWeight(fade);
      z = weight * z + (1.0f - weight) * faded;
    }
    DelayAndOutput<Replacing>(z, k, s, out0, out1, i);
  }
  // The followers are shared, so a later switch to the low-pass continues from these levels.
  s->envelope = envelope, s->peak = peak;
  s->bandP = m.p, s->prev1 = m.prev1, s->prev2 = m.prev2;
  fade.bandP = old.p, fade.prev1 = old.prev1, fade.prev2 = old.prev2;
}

}  // namespace

void TarnwickDspSetParamsA(float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p8, float p9,
                           TarnwickDspState* state) {
  SetParams(Mode::LowPass, p0, p1, p2, p3, p4, p5, p6, p8, p9, state);
}

void TarnwickDspSetParamsB(float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p8, float p9,
                           TarnwickDspState* state) {
  SetParams(Mode::BandPass, p0, p1, p2, p3, p4, p5, p6, p8, p9, state);
}

void TarnwickDspProcessA(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                         TarnwickDspState* state) {
  ProcessLowPass<false>(in0, in1, out0, out1, frames, state);
}

void TarnwickDspProcessB(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                         TarnwickDspState* state) {
  ProcessBandPass<false>(in0, in1, out0, out1, frames, state);
}

void TarnwickDspProcessReplacingA(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                                  TarnwickDspState* state) {
  ProcessLowPass<true>(in0, in1, out0, out1, frames, state);
}

void TarnwickDspProcessReplacingB(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                                  TarnwickDspState* state) {
  ProcessBandPass<true>(in0, in1, out0, out1, frames, state);
}

}  // namespace tarnwick

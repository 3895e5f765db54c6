#pragma once
// DELAY's sound: the voice times a sine carrier (up to about 10 kHz) whose phase a slow
// sine LFO pushes back and forth. The two phases are passed in by the caller: the plug-in
// keeps one pair for the whole loaded module, shared by all its instances.

#include <cstdint>

namespace ringmod {

// Both in radians, kept within one turn.
struct RingModPhases {
  float lfo = 0.0f;
  float carrier = 0.0f;
};

// Each 0..1: carrier pitch (0..~10005 Hz at 44100 Hz), LFO speed (0..~10 Hz) and the
// depth with which the LFO moves the carrier phase.
struct RingModSettings {
  float rootPitch = 0.5f;
  float speed = 0.5f;
  float amount = 0.75f;
};

// Writes in x carrier / 2 to both outputs and advances the phases. Real-time safe.
void RingModProcessReplacing(RingModPhases& phases, const RingModSettings& settings, const float* in0, const float* in1,
                             float* out0, float* out1, std::int32_t frames);

// The accumulating form does no modulation: it adds the inputs to the outputs unchanged
// and leaves the phases alone.
void RingModProcessAdding(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames);

}  // namespace ringmod

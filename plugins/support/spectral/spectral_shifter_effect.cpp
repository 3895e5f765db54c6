/*
 * Translates the host's VST calls into settings and samples for the frame engine. setParameter
 * writes a value both to the current program and to live_, and setProgram replays a program
 * through it. No setting reaches the engine until the next processing call, where Render takes the
 * gain, releases held frames, applies the changes and then ticks the samples, in that order.
 * process and processReplacing differ only in whether Render adds or overwrites.
 */
#include "plugins/support/spectral/spectral_shifter_effect.h"

#include "plugins/support/common/program_name.h"
#include "plugins/support/spectral/shifter_policies.h"

#include <cstdio>
#include <cstring>

namespace spectral {

template <class Policy>
SpectralShifterEffect<Policy>::SpectralShifterEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
  // Must precede setProgram(0), which copies the first program to live_; the struct's own 0.5
  // would give Tazmol a ratio of 2.125.
  for (ShifterProgram& program : programs_) program.pitch = Policy::kDefaultPitch;
  setProgram(0);
  setNumInputs(1);
  setNumOutputs(2);
  hasVu();
  canProcessReplacing();
  setUniqueID(VstFourCharCode('m', 'b', 'f', '1'));
  suspend();
}

template <class Policy>
SpectralShifterEffect<Policy>::~SpectralShifterEffect() = default;

// Maps the host's index to a field by name, since the struct has another order. The nullptr for an
// index outside 0..5 also serves setParameter as its range check.
template <class Policy>
float* SpectralShifterEffect<Policy>::ProgramField(ShifterProgram& program, VstInt32 index) {
  switch (index) {
    case kOverlaps: return &program.overlaps;
    case kFftSize: return &program.fftSize;
    case kWinType: return &program.winType;
    case kGate: return &program.gate;
    case kBlur: return &program.blur;
    case kPitch: return &program.pitch;
    default: return nullptr;
  }
}

// Stores the value as it came, even out of range, so getParameter returns what the host set;
// clamping happens where values are used.
template <class Policy>
void SpectralShifterEffect<Policy>::setParameter(VstInt32 index, float value) {
  float* field = ProgramField(programs_[curProgram], index);
  if (field == nullptr) return;
  *field = value;
  live_[index] = value;
}

template <class Policy>
float SpectralShifterEffect<Policy>::getParameter(VstInt32 index) {
  return index >= 0 && index < kNumParams ? live_[index] : 0.0f;
}

template <class Policy>
void SpectralShifterEffect<Policy>::setProgram(VstInt32 program) {
  if (program < 0 || program >= kNumPrograms) return;
  // Must come before the loop: setParameter writes to the current program and would otherwise
  // overwrite the old one with the new one's values.
  curProgram = program;
  for (VstInt32 index = 0; index < kNumParams; ++index) {
    setParameter(index, *ProgramField(programs_[program], index));
  }
}

template <class Policy>
void SpectralShifterEffect<Policy>::setProgramName(char* name) {
  char* target = programs_[curProgram].name;
  // strncpy adds no terminator when the name fills the count, so at most 23 characters are copied
  // and the last byte is set separately.
  std::strncpy(target, name, sizeof programs_[curProgram].name - 1);
  target[sizeof programs_[curProgram].name - 1] = 0;
}

template <class Policy>
void SpectralShifterEffect<Policy>::getProgramName(char* name) {
  plugincommon::HostProgramName(name, programs_[curProgram].name, curProgram);
}

template <class Policy>
void SpectralShifterEffect<Policy>::getParameterName(VstInt32 index, char* text) {
  static const char* const kNames[kNumParams] = {" Overlaps ",  " FFT Size ",   " Win Type ",
                                                 " SpectGate ", " Spect Blur ", " PitchScale "};
  if (index >= 0 && index < kNumParams) std::strcpy(text, kNames[index]);
}

template <class Policy>
void SpectralShifterEffect<Policy>::getParameterLabel(VstInt32 index, char* label) {
  if (index < 0 || index >= kNumParams) return;
  std::strcpy(label, index == kBlur ? "\t%\t" : "");
}

template <class Policy>
void SpectralShifterEffect<Policy>::getParameterDisplay(VstInt32 index, char* text) {
  // Overlaps, FFT size, window and (for Lurvane) pitch show what the engine uses, which
  // follows a change only once audio has been processed.
  switch (index) {
    case kOverlaps: long2string(engine_.OverlapCount(), text); break;
    case kFftSize: long2string(engine_.FrameSize(), text); break;
    case kWinType: GetWindowName(engine_.WindowType(), text); break;
    case kGate: float2string(ClampUnit(live_[kGate]), text); break;
    case kBlur: float2string(100.0f * ClampUnit(live_[kBlur]), text); break;
    case kPitch:
      // The ratio follows the live value at once; the semitones show the pitch of the last
      // processed frame.
      if constexpr (Policy::kShowsPitchAsRatio) {
        float2string(Policy::PitchRatio(ClampUnit(live_[kPitch])), text);
      } else {
        std::snprintf(text, kVstMaxParamStrLen + 1, "%.1f", Policy::Semitones(engine_.LastPitchUsed()));
      }
      break;
    default: break;
  }
}

template <class Policy>
float SpectralShifterEffect<Policy>::getVu() {
  const float value = vu_;
  vu_ = 0.0f;
  return value;
}

template <class Policy>
void SpectralShifterEffect<Policy>::suspend() {
  engine_.Suspend();
}

// Each quarter includes its lower bound: 0.25 gives 1, 0.5 gives 2. A NaN would fall through to 3,
// but ApplyPendingChanges clamps it to 0 first.
template <class Policy>
int SpectralShifterEffect<Policy>::WindowTypeFromValue(float value) {
  if (value < 0.25f) return 0;
  if (value < 0.5f) return 1;
  if (value < 0.75f) return 2;
  return 3;
}

template <class Policy>
void SpectralShifterEffect<Policy>::GetWindowName(int type, char* text) {
  static const char* const kWindowNames[] = {" Hann ", " Hamming ", " Blackman ", " Bartlett "};
  std::strcpy(text, kWindowNames[type >= 0 && type < 4 ? type : 0]);
}

// Host values are clamped before they are compared, so that a NaN cannot count as a change on
// every call (each FFT-size change clears the buffers).
template <class Policy>
void SpectralShifterEffect<Policy>::ApplyPendingChanges() {
  // appliedWindow_ and appliedFftSize_ start at -1, which no clamped value equals, so the first
  // call sets both.
  const float window = ClampUnit(live_[kWinType]);
  if (window != appliedWindow_) {
    engine_.SetWindowType(WindowTypeFromValue(window));
    appliedWindow_ = window;
  }
  const float fftSize = ClampUnit(live_[kFftSize]);
  if (fftSize != appliedFftSize_) {
    appliedFftSize_ = fftSize;
    // Truncation gives order 8 at 0, 10 at 0.5 (from 10.5) and 13 only at 1.0.
    engine_.SetFftOrder(static_cast<int>(5.0f * fftSize + 8.0f));
  }
  // appliedOverlaps_ starts at 0.5, which matches the engine's initial four frames (7 * 0.5 + 1 =
  // 4.5, cut to 4), so the default program restarts no frames on the first call.
  const float overlaps = ClampUnit(live_[kOverlaps]);
  if (overlaps != appliedOverlaps_) {
    engine_.SetOverlapCount(static_cast<int>(7.0f * overlaps + 1.0f));
    appliedOverlaps_ = overlaps;
  }
  engine_.SetControls({.gate = live_[kGate], .blur = live_[kBlur], .pitch = live_[kPitch], .sampleRate = sampleRate});
}

template <class Policy>
void SpectralShifterEffect<Policy>::Render(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate) {
  // The gain is that of the overlap count in force when the call began: a count changed
  // by the pending settings scales the output from the next call on.
  const double scale = 2.0 / engine_.OverlapCount();
  // Has to precede ApplyPendingChanges, or frames restarted there would be heard at the old gain.
  // Going from 4 to 8 frames, this call keeps 0.5 and the next uses 0.25.
  engine_.ReleaseRestartedFrames();  // those of a change in an earlier call
  ApplyPendingChanges();
  const float* in = inputs[0];
  float* left = outputs[0];
  float* right = outputs[1];
  for (VstInt32 i = 0; i < sampleFrames; ++i) {
    // Reads in[i] before writing either output at i, so the input buffer may also be an output
    // buffer.
    const float y = static_cast<float>(engine_.Tick(in[i]) * scale);
    left[i] = accumulate ? left[i] + y : y;
    right[i] = accumulate ? right[i] + y : y;
  }
}

template <class Policy>
void SpectralShifterEffect<Policy>::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  Render(inputs, outputs, sampleFrames, false);
}

// Adds what processReplacing would write. (Adding the unscaled sum made the accumulating path
// louder than the replacing one by half the overlap count.)
template <class Policy>
void SpectralShifterEffect<Policy>::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  Render(inputs, outputs, sampleFrames, true);
}

// The member templates are defined in this file, so a further policy links only if it is
// instantiated here too.
template class SpectralShifterEffect<LurvanePolicy>;
template class SpectralShifterEffect<TazmolPolicy>;

}  // namespace spectral

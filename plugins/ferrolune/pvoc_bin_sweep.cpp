/*
 * Collects single samples into blocks of one hop and plays back the block resynthesised before.
 * When a block is complete, Tick runs it through the analyser, lets ModifyFrame change the
 * amplitudes and frequencies, and hands the frame to the synthesiser. Init must succeed first;
 * until then Tick returns 0.
 */
#include "plugins/ferrolune/pvoc_bin_sweep.h"

#include <new>

namespace ferrolune {

bool PvocBinSweep::Init(int rate, int fftLength, int hop, int mode) {
  // The hop limit uses the length before rounding: 1023 allows a hop up to 511, 1024 up to 512.
  if (ready_ || fftLength < 1 || rate < 1 || hop < 1 || hop > fftLength / 2) return false;
  const int n = fftLength + fftLength % 2;
  try {
    // Resetting both engines frees an analyser that was set up before the synthesiser failed, and
    // ready_ stays false so Init can be tried again.
    if (!analyser_.Init(rate, n, hop, mode) || !synthesiser_.Init(rate, n, hop, mode)) {
      analyser_ = PvocEngine();
      synthesiser_ = PvocEngine();
      return false;
    }
    channels_ = (n + 2) / 2;
    spectrum_.assign(n + 2, 0.0f);
    inputBlock_.assign(hop, 0.0f);
    outputBlock_.assign(hop, 0.0f);
    amplitudes_.assign(channels_, 0.0f);
    frequencies_.assign(channels_, 0.0f);
    previousAmplitudes_.assign(channels_, 0.0f);
  } catch (const std::bad_alloc&) {
    *this = PvocBinSweep();
    return false;
  }
  hop_ = hop;
  rate_ = rate;
  stored_ = 0;
  readPosition_ = 0;
  ready_ = true;
  return true;
}

float PvocBinSweep::Tick(float input, float sweep, float modulation, float smoothing) {
  if (!ready_) return 0.0f;
  // Read before the block may be replaced below, so the last sample of the old block is still
  // delivered.
  const float output = outputBlock_[readPosition_];
  if (++readPosition_ == hop_) {
    // The block holds the samples since the last frame (at the very first frame its last
    // slot still holds the initial 0); this sample goes into the next block.
    analyser_.Analyze(inputBlock_.data(), spectrum_.data());
    readPosition_ = 0;
    // Must happen before the store at the end of Tick, which would otherwise write past the block.
    stored_ = 0;
    for (int c = 0; c < channels_; ++c) {
      amplitudes_[c] = spectrum_[2 * c];
      frequencies_[c] = spectrum_[2 * c + 1];
    }
    ModifyFrame(amplitudes_.data(), frequencies_.data(), channels_, modulation, sweep, smoothing);
    for (int c = 0; c < channels_; ++c) {
      spectrum_[2 * c] = amplitudes_[c];
      spectrum_[2 * c + 1] = frequencies_[c];
    }
    // During start-up nothing is delivered and the block keeps its zeros.
    synthesiser_.Synthesize(spectrum_.data(), outputBlock_.data());
  }
  inputBlock_[stored_++] = input;
  return output;
}

void PvocBinSweep::ModifyFrame(float* amplitudes, float* frequencies, int channels, float modulation, float sweep,
                               float smoothing) {
  // Restarting the triangle gives each frame the same pattern over the channels for a given sweep.
  sweep_ = Triangle{};
  const float step = sweep / 128.0f;
  for (int k = channels - 1; k >= 0; --k) {
    sweep_.Advance(step);
    amplitudes[k] = (1.0f - smoothing) * amplitudes[k] + smoothing * previousAmplitudes_[k];
    // Keeps the smoothed value, so the smoothing is recursive: at 0.25 a constant amplitude of 1
    // gives 0.75, then 0.9375.
    previousAmplitudes_[k] = amplitudes[k];
    frequencies[k] = modulation * sweep_.phase * frequencies[k];
  }
}

}  // namespace ferrolune

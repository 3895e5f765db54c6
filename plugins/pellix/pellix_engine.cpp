/*
 * Builds the engine's lookup tables, cutoff mapping and program bank, then starts it on program 0.
 * The allocations here do not throw: a failed one leaves a null pointer for Ready to report.
 */
#include "plugins/pellix/pellix_engine.h"

#include <new>

#include "plugins/pellix/pellix_fast_math.h"

namespace pellix {

PellixEngine::PellixEngine(PellixEngineHost& engineHost, float constructionSampleRate) : host(engineHost) {
  equalPowerTable.reset(new (std::nothrow) float[kTableSize]);
  cosineTable.reset(new (std::nothrow) float[kTableSize]);
  if (equalPowerTable && cosineTable) {
    // Single precision throughout, as the crossfade and pan laws were tuned with.
    for (int k = 0; k < kTableSize; ++k) {
      // Dividing by the last index makes both ends exact: entry 0 gives position 0, entry 65535
      // gives 1.
      const float position = static_cast<float>(k) / 65535.0f;
      equalPowerTable[k] = std::cos((1.0f - position) * 1.5707964f);
      cosineTable[k] = std::cos((2.0f * position - 1.0f) * 3.1415927f);
    }
  }
  // A rate of 22050 becomes 44100, which puts the upper cutoff at 17640.
  float rate = constructionSampleRate < 44000.0f ? 44100.0f : constructionSampleRate;
  sampleRate32 = static_cast<int>(rate * 32.0f);
  cutoffScale.reset(new (std::nothrow) PellixExpScale(38.0f, 0.4f * rate, 0.9166667f));
  if (cutoffScale) cutoffScale->SetRange(38.0f, 0.4f * rate);
  InitBank();
}

void PellixEngine::Start() {
  Reset();
  SetProgram(0);
}

}  // namespace pellix

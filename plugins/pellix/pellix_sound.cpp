// The per-sample sound path: envelope follower, gain smoothing, the four units side by side or
// in series, the wet/dry crossfade.
#include <cmath>

#include "plugins/pellix/pellix_engine.h"
#include "plugins/pellix/pellix_fast_math.h"

namespace pellix {
namespace {

constexpr int kModulationPeriod = 24;
constexpr float kSeriesFeedGain = 3.141f;
constexpr float kSeriesGain = 1.2f;
constexpr float kWetGain = 1.76f;

// Truncates, so 0.5 gives index 32767 and 1 gives 65535. The gain must lie within 0 to 1, which
// the clamp on wetDrySmooth ensures for both the wet and the dry lookup.
int TableIndex(float gain) { return static_cast<int>(65535.0f * gain); }

}  // namespace

// Units must run in ascending order, because a series unit reads what unit n - 1 wrote to unitOutL
// and unitOutR earlier in the same sample. Unit n works with filters and shapers 2n + 1 and 2n +
// 2, so unit 3 takes 7 and 8. Unit 0 has no predecessor and takes the input whatever its flag
// says.
void PellixEngine::RunUnit(int n, bool updateSample) {
  const int left = 2 * n + 1, right = 2 * n + 2;
  const int type = fxType[n] > 15 ? 15 : fxType[n];
  const bool inSeries = n >= 1 && seriesFlag[n] >= 0.5f;
  const float level2 = level[n] * level[n];

  if (inSeries) {
    svf[left].Tick(kSeriesFeedGain * unitOutL[n - 1]);
    svf[right].Tick(kSeriesFeedGain * unitOutR[n - 1]);
  } else {
    svf[left].Tick(inputL);
    svf[right].Tick(inputR);
  }

  if (type >= 4) {
    shaperDrive = 2.0f * unitZ[n] * unitZ[n] * unitZ[n] + 0.056f;
    // Shaper settings are refreshed here on update samples and held in between, while Process
    // below runs on each sample.
    if (updateSample) {
      if (type <= 12) {
        shaper[left].Setup(type, unitY[n], shaperDrive);
        shaper[right].Setup(type, unitY[n], shaperDrive);
      } else if (type == 13) {
        // The unit gain takes the place of z: with y 0.5 and gain 0.5 the shaper glides towards
        // 0.5 * (0.81 - 0.25) = 0.28. The gain is applied once more to the shaper output below.
        shaper[left].Setup(13, unitY[n], unitGainL[n]);
        shaper[right].Setup(13, unitY[n], unitGainR[n]);
      }
    }
    if (type != 14) {
      float feedLeft, feedRight;
      if (type <= 5) {
        feedLeft = svf[left].Low(), feedRight = svf[right].Low();
      } else if (type <= 7) {
        feedLeft = svf[left].Band(), feedRight = svf[right].Band();
      } else if (type == 8) {
        feedLeft = svf[left].High(), feedRight = svf[right].High();
      } else if (type <= 12) {
        feedLeft = svf[left].Notch(), feedRight = svf[right].Notch();
      } else {
        feedLeft = inputL, feedRight = inputR;  // "volume" works on the raw input
      }
      shaper[left].Process(feedLeft);
      shaper[right].Process(feedRight);
    }
  }

  const float gainL = unitGainL[n], gainR = unitGainR[n];
  float outL, outR;
  switch (type) {
    case 0: outL = svf[left].Low() * (level2 * gainL), outR = svf[right].Low() * (level2 * gainR); break;
    case 1: outL = svf[left].Band() * (level2 * gainL), outR = svf[right].Band() * (level2 * gainR); break;
    case 2: outL = svf[left].High() * (level2 * gainL), outR = svf[right].High() * (level2 * gainR); break;
    case 3: outL = svf[left].Notch() * (level2 * gainL), outR = svf[right].Notch() * (level2 * gainR); break;
    case 14:
    case 15: {
      // Types 14 and 15 bypass the state-variable pair and take the previous unit's output without
      // the 3.141 feed gain.
      const float xL = inSeries ? unitOutL[n - 1] : inputL;
      const float xR = inSeries ? unitOutR[n - 1] : inputR;
      const float yL = type == 14 ? biquad[left].Process(xL) : resonant[left].Process(xL);
      const float yR = type == 14 ? biquad[right].Process(xR) : resonant[right].Process(xR);
      outL = yL * (level2 * gainL);
      outR = yR * (level2 * gainR);
      break;
    }
    default: {
      const float sL = kSeriesGain * level[n] * level[n] * shaper[left].Output();
      const float sR = kSeriesGain * level[n] * level[n] * shaper[right].Output();
      outL = sL * gainL;
      outR = sR * gainR;
      break;
    }
  }
  if (inSeries) {
    outL *= kSeriesGain;
    outR *= kSeriesGain;
  }
  unitOutL[n] = outL;
  unitOutR[n] = outR;

  // A unit that feeds the next one in series is heard only through it.
  if (n == kUnitCount - 1 || seriesFlag[n + 1] < 0.5f) {
    mixL += outL;
    mixR += outR;
  }
  if (outL > unitPeakL[n]) unitPeakL[n] = outL;
  if (outR > unitPeakR[n]) unitPeakR[n] = outR;
}

void PellixEngine::ProcessSample() {
  ++modCounter;
  const float magnitude = std::fabs(inputL);
  // The follower climbs by a fixed 0.001 per sample, from 0 to 1 in about 1000 samples, and decays
  // by a factor that halves it in about 1440. Only the left input drives it.
  if (magnitude > envelope)
    envelope += 0.001f;
  else
    envelope *= 0.99952f;
  if (envelope > 1.0f) envelope = 1.0f;

  // The counter restarts at 1, so it passes 24 again exactly 24 samples later. The restart waits
  // until the units have run, and they learn of the update through this flag.
  const bool updateSample = modCounter > kModulationPeriod;
  if (updateSample) UpdateModulation();

  // Each update moves the gains 2 % of the way to their new target; between updates the
  // target has already been overwritten by the result, so they hold still.
  for (int n = 0; n < kUnitCount; ++n) {
    unitGainL[n] = unitGainPrevL[n] = Flush(0.02f * unitGainL[n] + 0.98f * unitGainPrevL[n]);
    unitGainR[n] = unitGainPrevR[n] = Flush(0.02f * unitGainR[n] + 0.98f * unitGainPrevR[n]);
  }

  mixL = mixR = 0.0f;
  for (int n = 0; n < kUnitCount; ++n) RunUnit(n, updateSample);
  if (updateSample) modCounter = 1;

  // Almost all the weight is on the target: a jump from 1 to 0 leaves 0.015 after one sample and
  // about 0.0002 after two.
  float smooth = Flush(0.015f * wetDrySmooth + 0.985f * wetDryLatch);
  wetDrySmooth = smooth < 0.0f ? 0.0f : (smooth > 1.0f ? 1.0f : smooth);
  wetGain = wetDrySmooth;
  dryGain = 1.0f - wetGain;

  if (phaseInvert > 0.01f) {
    mixL = -mixL;
    mixR = -mixR;
  }

  if (xfadeLatch > 0.01f) {
    // Overlap: each path stays at full level over its own half of the range.
    const float wet = 2.0f * (wetGain < 0.5f ? wetGain : 0.5f);
    // At a wet gain of 0.25 the wet factor is 0.5 and this one is 1; at 0.5 both are 1.
    const float dry = 2.0f * (dryGain < 0.5f ? dryGain : 0.5f);
    outputL = inputL * dry + mixL * kWetGain * wet;
    outputR = inputR * dry + mixR * kWetGain * wet;
  } else if (wetGain < 1.0f) {
    const float dry = equalPowerTable[TableIndex(dryGain)];
    const float wet = equalPowerTable[TableIndex(wetGain)];
    outputL = inputL * dry + mixL * kWetGain * wet;
    outputR = inputR * dry + mixR * kWetGain * wet;
  } else {
    // Fully wet skips the table, so not even a rounding residue of the dry signal is added.
    outputL = mixL * kWetGain;
    outputR = mixR * kWetGain;
  }
}

}  // namespace pellix

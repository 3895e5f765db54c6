// Tempo and modulation cycle, and the modulation update that turns offsets, LFOs and the input
// envelope into each unit's position, pan gains, cutoffs and filter settings.
#include <cmath>

#include "plugins/pellix/pellix_engine.h"
#include "plugins/pellix/pellix_fast_math.h"

namespace pellix {
namespace {

constexpr int kCycleTable[kCycleTableSize] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 32, 48, 64, 128, 256};
constexpr int kTracePointCount = 64;

// LFO cycles per modulation cycle: 1, 1.5, 2, 3, 4, ... 64, 96 over the rate's 14 steps.
float RateMultiplier(float rate) {
  const float steps = 6.5f * rate;
  const int whole = static_cast<int>(steps);
  const float multiplier = FastPow2(static_cast<float>(whole));
  return steps - static_cast<float>(whole) >= 0.5f ? multiplier * 1.5f : multiplier;
}

float Fraction(float value) {
  const float fraction = value - static_cast<float>(static_cast<int>(value));
  return fraction < 0.0f ? 0.0f : fraction;
}

int TableIndex(float position) {
  const int index = static_cast<int>(std::floor(65535.0f * position));
  return index < 0 ? 0 : (index > kTableSize - 1 ? kTableSize - 1 : index);
}

}  // namespace

void PellixEngine::SetTempo(float value) {
  tempoValue = value;
  if (value == appliedTempoValue) return;
  appliedTempoValue = value;
  RecomputeCycle();
}

void PellixEngine::ChangeCycle(float value) {
  cycleValue = value;
  StoreSlot(kCycleSlot, value);
  int index = static_cast<int>(value);
  if (index < 0) index = 0;
  if (index > kCycleTableSize - 1) index = kCycleTableSize - 1;
  cycleBars = kCycleTable[index];
  RecomputeCycle();
}

// The cycle length in samples from cycleBars and the tempo, at the construction sample rate.
void PellixEngine::RecomputeCycle() {
  if (cycleBars < 1) cycleBars = 1;
  cycleScale = cycleBars * 0.25;
  beatsPerSecond = 3.0f * tempoValue + 1.0f;
  if (beatsPerSecond < 0.001f) beatsPerSecond = 1.0f;
  eightBeatSamples = std::trunc(sampleRate32 * 0.25 / beatsPerSecond);
  if (eightBeatSamples < 100.0) eightBeatSamples = 100.0;
  cycleSamples = std::trunc(std::trunc(eightBeatSamples) * cycleScale);
  if (cycleSamples < 1.0) cycleSamples = 1024.0;
  cycleIncrement = 1.0 / cycleSamples;
}

// Advances the LFO of entry (4 * axis + unit) and returns its shaped value.
float PellixEngine::ShapeLfo(int entry, float shape, float multiplier) {
  float& value = lfoValue[entry];
  if (shape > 0.8f) {
    // Random shapes hold a new value from the start of each LFO cycle ("rand2" lets it sink).
    if (cyclePosition > 2) {
      const float t = multiplier * cyclePhase;
      const float fraction = std::fabs(t - static_cast<float>(static_cast<int>(t)));
      if (randomHeld[entry] == 0 && fraction < 0.1f) {
        randomHeld[entry] = 1;
        lfoRandomState = lfoRandomState * 1103515245u + 12345u;
        value = static_cast<float>((lfoRandomState >> 16) % 100u) * 0.01f;
      } else if (value > 0.01f && shape > 0.999f) {
        value -= 0.001f;
      }
      if (fraction > 0.7f) randomHeld[entry] = 0;
    }
    return value;
  }
  const float p = Fraction(multiplier * cyclePhase);
  if (shape < 0.2f) {
    value = (SinF((2.0f * p - 1.0f) * 3.1415926f) + 1.0f) * 0.5f;
  } else if (shape < 0.4f) {
    value = (1.0f - std::fabs(p - 0.5f)) * 2.0f - 1.0f;
  } else if (shape < 0.6f) {
    value = p > 0.99f ? 0.65f : (p < 0.01f ? 0.35f : p);
  } else if (shape < 0.8f) {
    value = (cosineTable[TableIndex(p)] + 1.0f) * 0.5f;
  } else {
    value = p;
  }
  return value;
}

void PellixEngine::UpdateModulation() {
  cyclePhase = static_cast<float>(cyclePosition * cycleIncrement);
  for (int unit = 0; unit < kUnitCount; ++unit) {
    rateMultiplierX[unit] = RateMultiplier(xRate[unit]);
    rateMultiplierY[unit] = RateMultiplier(yRate[unit]);
    rateMultiplierZ[unit] = RateMultiplier(zRate[unit]);
    const float lfoX = ShapeLfo(unit, shapeX[unit], rateMultiplierX[unit]);
    const float lfoY = ShapeLfo(4 + unit, shapeY[unit], rateMultiplierY[unit]);
    const float lfoZ = ShapeLfo(8 + unit, shapeZ[unit], rateMultiplierZ[unit]);

    // A depth of 0.5 leaves the offset still; 1 and 0 swing it by +-0.5 in opposite senses.
    float x = xOffset[unit] + (2.0f * xDepth[unit] - 1.0f) * (lfoX - 0.5f);
    unitX[unit] = x > 1.0f ? 1.0f : x;
    float y = (1.0f - yOffset[unit]) + (2.0f * yDepth[unit] - 1.0f) * (lfoY - 0.5f);
    if (envDepth[unit] != 0.5f) y -= (envDepth[unit] - 0.5f) * envelope * 3.0f;
    unitY[unit] = y;
    unitZ[unit] = zOffset[unit] + (2.0f * zDepth[unit] - 1.0f) * (lfoZ - 0.5f);

    unitGainL[unit] = unitGainR[unit] = 0.5f;
    if (panSpread[unit] > 0.5f) {
      auto panGain = [this](float g) {
        if (g < 0.5f) return 0.5f;
        if (g >= 1.0f) return 1.0f;
        return g * equalPowerTable[TableIndex(g)];
      };
      unitGainL[unit] = panGain((1.0f - unitX[unit]) * panSpread[unit]);
      unitGainR[unit] = panGain(unitX[unit] * panSpread[unit]);
    }
  }

  for (int unit = 0; unit < kUnitCount; ++unit) {
    float left, right;
    if (panSpread[unit] < 0.5f) {
      // Below 0.5 the spread pulls the two channels' cutoffs apart by the unit's X distance.
      const float spread = std::fabs((0.5f - panSpread[unit]) * (0.5f - unitX[unit]));
      left = 0.1f * cutoffScale->Map(1.0f - unitY[unit] + spread) + 0.9f * cutoffL[unit];
      right = 0.1f * cutoffScale->Map(1.0f - unitY[unit] - spread) + 0.9f * cutoffR[unit];
    } else {
      left = 0.1f * cutoffScale->Map(1.0f - unitY[unit]) + 0.9f * cutoffL[unit];
      right = 0.0f;
    }
    cutoffL[unit] = Flush(left);
    cutoffR[unit] = Flush(right);
    FeedUnit(unit, cutoffL[unit], cutoffR[unit], 0.75f * unitZ[unit] + 0.25f);

    // The count waits at 226 while the trace position is low, so that a host that only ever
    // calls the accumulating entry point (which leaves the position at 0) cannot overflow it.
    if (traceCounter <= 225) ++traceCounter;
    if (traceCounter > 225 && tracePosition > 122) {
      traceCounter = 0;
      SendTrace();
    }
  }
}

// Sets the coefficients of the unit's instances for its FX type.
void PellixEngine::FeedUnit(int unit, float cutoffLeft, float cutoffRight, float q) {
  PellixSvf& svfLeft = svf[2 * unit + 1];
  PellixSvf& svfRight = svf[2 * unit + 2];
  const bool spread = panSpread[unit] < 0.5f;
  if (!spread) cutoffRight = cutoffLeft;
  const int type = fxType[unit];
  if (type <= 13) {
    const float rate = host.SampleRate();
    // The state-variable filters swap sides as the unit crosses the centre.
    const bool swap = spread && unitX[unit] >= 0.5f;
    svfLeft.SetCoefficients(swap ? cutoffRight : cutoffLeft, q, rate);
    svfRight.SetCoefficients(swap ? cutoffLeft : cutoffRight, q, rate);
  } else if (type == 14) {
    for (int side = 0; side < 2; ++side) {
      PellixBiquad& bell = biquad[2 * unit + 1 + side];
      const float cutoff = side == 0 ? cutoffLeft : cutoffRight;
      const float frequency = std::fabs(cutoff - 38.0f) * 0.0001f;
      bell.SetFrequency(frequency < 1.0f ? frequency : 1.0f);
      bell.SetBandwidth(0.02f);
      bell.SetDepth(std::fabs(1.04f - q));
      bell.ComputeCoefficients(0.22f);
    }
  } else {
    for (int side = 0; side < 2; ++side) {
      PellixResonantFilter& filter = resonant[2 * unit + 1 + side];
      const float cutoff = side == 0 ? cutoffLeft : cutoffRight;
      filter.SetCutoff(std::fabs(cutoff - 38.0f) * 0.00005f);
      filter.SetResonance(std::fabs(q));
    }
  }
}

void PellixEngine::SendTrace() {
  for (int point = 0; point < kTracePointCount; ++point) {
    host.SetParameter(74, static_cast<float>(point));
    host.SetParameter(75, traceBuffer[2 * point] * 10.0f + 18.0f);
  }
}

}  // namespace pellix

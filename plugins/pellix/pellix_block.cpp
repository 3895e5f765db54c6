// Around each block: transport sync, meters, latching the mix settings, the two VST block
// entry points with the editor's output trace; and the reset of the processing state.
#include <cmath>

#include "plugins/pellix/pellix_engine.h"

namespace pellix {
namespace {

constexpr int kMeterRefreshIndex = 140;
constexpr int kMeterBlocks = 18;  // the editor's copies refresh every 19th block
constexpr int kLinearKnobs = 2;

}  // namespace

void PellixEngine::SyncToHost() {
  PellixTransport transport;
  if (!host.QueryTransport(timeInfoMask, transport)) return;
  if (!transport.playing) return;
  // A host may send anything: a position that is no number leaves the cycle where it is.
  if (std::isfinite(transport.quarterNotePosition)) {
    double position = transport.quarterNotePosition < 0.0 ? 0.0 : transport.quarterNotePosition;
    if (cycleScale < 0.01) cycleScale = 0.125;
    const double cycleQuarterNotes = 16.0 * cycleScale;
    // fmod is exact: subtracting whole cycles through a quotient drifts out of the cycle (even
    // below zero) for positions far beyond it, and the sample position would then overflow.
    if (position >= cycleQuarterNotes) position = std::fmod(position, cycleQuarterNotes);
    cyclePosition = static_cast<int>(position * cycleSamples / cycleQuarterNotes);
  }
  if (transport.positionAndTempoValid && std::isfinite(transport.tempoBpm)) {
    const float tempo = transport.tempoBpm < 60.0 ? 60.0f : static_cast<float>(transport.tempoBpm);
    const float value = (tempo * 0.016666668f - 1.0f) * 0.33333334f;
    if (value != appliedTempoValue) SetTempo(value);
  }
}

void PellixEngine::BlockPreStep() {
  SyncToHost();
  if (inputL > inputPeakL) inputPeakL = inputL;
  if (inputR > inputPeakR) inputPeakR = inputR;
  if (++blockCounter > kMeterBlocks) {
    blockCounter = 0;
    if (host.HasEditor()) {
      host.SetEditorKnobMode(kLinearKnobs);
      for (int unit = 0; unit < kUnitCount; ++unit) {
        unitMeterL[unit] = unitPeakL[unit];
        unitMeterR[unit] = unitPeakR[unit];
      }
      meterOutputL = outputPeakL;
      meterOutputR = outputPeakR;
      meterInputL = inputPeakL;
      meterInputR = inputPeakR;
    }
  }
  wetDryLatch = wetDry;
  xfadeLatch = xfadeType;
  for (int unit = 0; unit < kUnitCount; ++unit) unitPeakL[unit] = unitPeakR[unit] = 0.0f;
  inputPeakR = inputPeakL = outputPeakR = outputPeakL = 0.0f;
  host.SetParameter(kMeterRefreshIndex, 1.0f);
}

void PellixEngine::ProcessReplacing(const float* const* inputs, float* const* outputs, int frames) {
  BlockPreStep();
  for (int i = 0; i < frames; ++i) {
    inputL = inputs[0][i];
    inputR = inputs[1][i];
    ProcessSample();
    outputs[0][i] = outputL;
    outputs[1][i] = outputR;
    // A leaky sum of the left output over 129 points for the editor's trace.
    if (++tracePosition > 256) tracePosition = 0;
    const int point = static_cast<int>(tracePosition * 0.5f);
    traceBuffer[point] = traceBuffer[point] * 0.5f + outputL;
  }
  if (outputL > outputPeakL) outputPeakL = outputL;
  if (outputR > outputPeakR) outputPeakR = outputR;
}

void PellixEngine::Process(const float* const* inputs, float* const* outputs, int frames) {
  BlockPreStep();
  for (int i = 0; i < frames; ++i) {
    inputL = inputs[0][i];
    inputR = inputs[1][i];
    ProcessSample();
    outputs[0][i] += outputL;
    outputs[1][i] += outputR;
    if (i < 128) traceBuffer[i] = outputL;
  }
  if (outputL > outputPeakL) outputPeakL = outputL;
  if (outputR > outputPeakR) outputPeakR = outputR;
}

void PellixEngine::Reset() {
  cyclePhase = 1.0f;
  timeInfoMask = kTimeInfoMask;
  modCounter = 81;  // the first sample runs a modulation update
  wetDrySmooth = 1.0f;
  if (host.HasEditor()) host.SetEditorKnobMode(kLinearKnobs);
  const float rate = host.SampleRate();
  for (int i = 0; i < kInstanceCount; ++i) {
    biquad[i].Reset();
    resonant[i].Reset();
    svf[i].SetCoefficients(50.0f, 0.05f, rate);
  }
  for (int unit = 0; unit < kUnitCount; ++unit) {
    unitX[unit] = unitY[unit] = unitZ[unit] = 0.0f;
    unitMeterL[unit] = unitMeterR[unit] = unitPeakL[unit] = unitPeakR[unit] = 0.0f;
    cutoffL[unit] = cutoffR[unit] = 0.0f;
    rateMultiplierX[unit] = rateMultiplierY[unit] = rateMultiplierZ[unit] = 0.0f;
    unitGainPrevL[unit] = unitGainPrevR[unit] = 0.0f;
    unitOutL[unit] = unitOutR[unit] = 0.0f;
  }
  for (float& value : lfoValue) value = 0.0f;
  blockCounter = 1;
  cyclePosition = 1;
  cycleSamples = eightBeatSamples = 17640.0;
  outputL = outputR = mixL = mixR = 0.0f;
  envelope = 0.0f;
  meterOutputL = meterOutputR = meterInputL = meterInputR = 0.0f;
  inputPeakL = inputPeakR = outputPeakL = outputPeakR = 0.0f;
  ResetUnits();
}

void PellixEngine::ResetUnits() {
  selectedUnit = previousUnit = 0;
  cycleValue = 7.0f;
  cycleBars = 8;
  xfadeType = 0.0f;
  seriesFlag[0] = 0.0f;
  tempoValue = 0.0f;
  wetDry = 1.0f;
  for (PellixShaper& unitShaper : shaper) unitShaper.Setup(1, 0.0f, 0.0f);
}

}  // namespace pellix

// The Pellix effect without the plug-in interface: its parameters and programs, the editor
// channel above the host parameters, the tempo-synced modulation of the four units and the
// per-sample sound path. The plug-in object (pellix_effect.h) adapts it to the VST 2 interface.
//
// Threads: parameter, program and channel calls come from the host's control thread or the
// editor; the block calls from the audio thread. Nothing here locks; the host serialises its
// own calls. The block calls are real-time safe (no allocation, no lock, no I/O).
#pragma once

#include <cstdint>
#include <memory>

#include "plugins/pellix/pellix_biquad.h"
#include "plugins/pellix/pellix_engine_host.h"
#include "plugins/pellix/pellix_exp_scale.h"
#include "plugins/pellix/pellix_program.h"
#include "plugins/pellix/pellix_resonant_filter.h"
#include "plugins/pellix/pellix_shaper.h"
#include "plugins/pellix/pellix_svf.h"

namespace pellix {

inline constexpr int kTableSize = 65536;
inline constexpr int kTraceSize = 768;
inline constexpr int kInstanceCount = 9;  // unit n uses 2n+1 (left) and 2n+2 (right)
inline constexpr int kTimeInfoMask = 0x4F03;
inline constexpr int kTextSize = 24;  // room of the texts the engine writes, with the zero

class PellixEngine {
 public:
  // constructionSampleRate fixes the cutoff range and the cycle timing for the engine's life.
  PellixEngine(PellixEngineHost& host, float constructionSampleRate);
  PellixEngine(const PellixEngine&) = delete;
  PellixEngine& operator=(const PellixEngine&) = delete;

  // False when the bank, the tables or the cutoff scale could not be allocated; the plug-in
  // then refuses to load.
  bool Ready() const { return programs && equalPowerTable && cosineTable && cutoffScale; }
  // Resets the processing state and loads program 0. Its notices reach the host, so the host
  // calls it once the engine is in place. Only when Ready.
  void Start();

  // Parameters: host indices 0..70 and the editor channel 72..152.
  void SetParameter(int index, float value);
  float GetParameter(int index) const;
  void GetParameterName(int index, char* text) const;
  void GetParameterLabel(int index, char* text) const;
  void GetParameterDisplay(int index, char* text) const;

  // Programs.
  void SetProgram(int program);
  int CurrentProgram() const { return currentProgram; }
  void SetProgramName(const char* name);
  void GetProgramName(char* text) const;
  bool GetProgramNameIndexed(int index, char* text) const;

  // Audio, real-time safe: the VST replacing and accumulating block entry points.
  void ProcessReplacing(const float* const* inputs, float* const* outputs, int frames);
  void Process(const float* const* inputs, float* const* outputs, int frames);

  // Writes the rate or shape name of a 0..1 value; writes nothing outside 0..1.
  static void RateName(float value, char* text);
  static void ShapeName(float value, char* text);

  // Read access for tests and the benchmark.
  int SelectedUnit() const { return selectedUnit; }
  int PreviousUnit() const { return previousUnit; }
  int FxType(int unit) const { return fxType[unit]; }
  int CycleBars() const { return cycleBars; }
  double CycleSamples() const { return cycleSamples; }
  int CyclePosition() const { return cyclePosition; }
  float CyclePhase() const { return cyclePhase; }
  float TempoValue() const { return tempoValue; }
  float Envelope() const { return envelope; }
  float CutoffLeft(int unit) const { return cutoffL[unit]; }
  float CutoffRight(int unit) const { return cutoffR[unit]; }
  float UnitGainLeft(int unit) const { return unitGainL[unit]; }
  float UnitX(int unit) const { return unitX[unit]; }
  float UnitY(int unit) const { return unitY[unit]; }
  float UnitZ(int unit) const { return unitZ[unit]; }
  float LfoValue(int entry) const { return lfoValue[entry]; }
  float TraceValue(int entry) const { return traceBuffer[entry]; }
  int TracePosition() const { return tracePosition; }
  float EqualPower(int entry) const { return equalPowerTable[entry]; }
  const PellixProgram& Program(int program) const { return programs[program]; }

 private:
  // Parameters and programs.
  void StoreHostParameter(int index, float value);
  void NotifyChannel(int index, float value);
  float HostParameterShadow(int index) const;
  void SetChannelParameter(int index, float value);
  float GetChannelParameter(int index) const;
  void SelectUnit(float value);
  void SendUnitView();
  void RandomiseUnit(float value);
  void CopyPreviousUnit();
  void SetOffsetAutomated(int axis, float value);
  void MoveAllOffsets(int axis, float value);
  float* OffsetShadow(int axis);
  void StoreSlot(int slot, float value);
  void InitBank();

  // Tempo, cycle and modulation.
  void SetTempo(float value);
  void ChangeCycle(float value);
  void RecomputeCycle();
  void UpdateModulation();
  float ShapeLfo(int entry, float shape, float multiplier);
  void FeedUnit(int unit, float cutoffLeft, float cutoffRight, float q);
  void SendTrace();

  // Block step, per-sample routine and reset.
  void SyncToHost();
  void BlockPreStep();
  void ProcessSample();
  void RunUnit(int unit, bool updateSample);
  void Reset();
  void ResetUnits();

  PellixEngineHost& host;

  std::unique_ptr<PellixProgram[]> programs;
  std::unique_ptr<float[]> equalPowerTable;
  std::unique_ptr<float[]> cosineTable;
  float traceBuffer[kTraceSize] = {};
  int traceCounter = 0;
  PellixSvf svf[kInstanceCount];
  PellixBiquad biquad[kInstanceCount];
  PellixResonantFilter resonant[kInstanceCount];
  PellixShaper shaper[kInstanceCount];
  std::unique_ptr<PellixExpScale> cutoffScale;
  float shaperDrive = 0.0f;
  float tempoValue = 0.0f;

  // Parameter shadows: always equal to the current program's slots.
  float xfadeType = 0.0f;
  float seriesFlag[kUnitCount] = {};  // entry 0 stays 0
  float phaseInvert = 0.0f;
  float wetDry = 1.0f;
  float level[kUnitCount] = {};
  float xOffset[kUnitCount] = {}, yOffset[kUnitCount] = {}, zOffset[kUnitCount] = {};
  float shapeX[kUnitCount] = {}, shapeY[kUnitCount] = {}, shapeZ[kUnitCount] = {};
  float xRate[kUnitCount] = {}, zDepth[kUnitCount] = {}, zRate[kUnitCount] = {};
  float xDepth[kUnitCount] = {}, yRate[kUnitCount] = {}, yDepth[kUnitCount] = {};

  // Pan gains and modulated positions.
  float unitGainL[kUnitCount] = {}, unitGainR[kUnitCount] = {};
  float unitX[kUnitCount] = {}, unitY[kUnitCount] = {}, unitZ[kUnitCount] = {};

  float panSpread[kUnitCount] = {}, envDepth[kUnitCount] = {};

  float appliedTempoValue = 0.0f;
  float wetDryLatch = 0.0f, xfadeLatch = 0.0f;

  // Peaks of the block before and their copies for the editor.
  float outputPeakL = 0.0f, inputPeakL = 0.0f, outputPeakR = 0.0f, inputPeakR = 0.0f;
  float meterInputL = 0.0f, meterOutputL = 0.0f, meterInputR = 0.0f, meterOutputR = 0.0f;

  // Per-sample state.
  float envelope = 0.0f;
  float unitMeterL[kUnitCount] = {}, unitMeterR[kUnitCount] = {};
  float unitPeakL[kUnitCount] = {}, unitPeakR[kUnitCount] = {};
  float cutoffL[kUnitCount] = {}, cutoffR[kUnitCount] = {};
  float unitGainPrevL[kUnitCount] = {}, unitGainPrevR[kUnitCount] = {};
  float wetDrySmooth = 1.0f;
  float outputL = 0.0f, outputR = 0.0f;
  float unitOutL[kUnitCount] = {}, unitOutR[kUnitCount] = {};
  float mixL = 0.0f, mixR = 0.0f, inputL = 0.0f, inputR = 0.0f;

  // Tempo and cycle.
  double cycleIncrement = 0.0;
  double cycleScale = 0.0;
  float wetGain = 0.0f, dryGain = 0.0f;
  float beatsPerSecond = 1.0f;
  int cycleBars = 8;

  int selectedUnit = 0, previousUnit = 0;
  int tracePosition = 0;
  int blockCounter = 0;
  int randomHeld[12] = {};
  int fxType[kUnitCount] = {};
  float cycleValue = 0.0f;

  float rateMultiplierX[kUnitCount] = {}, rateMultiplierY[kUnitCount] = {}, rateMultiplierZ[kUnitCount] = {};
  float lfoValue[12] = {};  // entry 4 * axis + unit

  double cycleSamples = 17640.0;
  float cyclePhase = 1.0f;
  double eightBeatSamples = 17640.0;
  int sampleRate32 = 0;
  int cyclePosition = 1;
  int modCounter = 0;
  int timeInfoMask = kTimeInfoMask;

  int currentProgram = 0;
  // The random LFO shapes draw from this instance's own generator (the audio thread must not
  // take the C library's rand lock, and two instances must not disturb each other).
  std::uint32_t lfoRandomState = 1;
};

}  // namespace pellix

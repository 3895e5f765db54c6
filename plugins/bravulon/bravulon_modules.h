#pragma once
// Bravulon's signal modules: a multimode biquad (low-pass, high-pass, band-pass, notch)
// whose settings are changed through numeric identifiers, a curve that maps 0..1 to a
// frequency, and the module-wide sample rate that every filter in the loaded module uses.
//
// Threads: none of these lock. The sample rate is one value for every instance in the
// process; set it only while no filter of the module is being recomputed. Process and
// Clear are real-time safe; Set recomputes only when a setting really changes.

#include <cstdint>

namespace bravulon {

// Identifiers of BravulonModuleSetGlobal and BravulonBiquadSet.
constexpr std::int32_t kGlobalSampleRate = -100;
constexpr std::int32_t kBiquadFrequency = 200;
constexpr std::int32_t kBiquadQ = 201;
constexpr std::int32_t kBiquadType = 210;
constexpr std::int32_t kBiquadGain = 212;
constexpr std::int32_t kBiquadSlope = 213;
constexpr std::int32_t kBiquadBandwidth = 214;

// Responses built here; the wider family of cookbook responses is not.
enum BravulonFilterType : std::int32_t {
  kLowPass = 0,
  kHighPass = 1,
  kBandPass = 2,  // constant skirt gain: peak gain Q
  kNotch = 3,
};

// Width modes: which setting defines alpha.
enum BravulonWidthMode : std::int32_t { kWidthBandwidth = 0, kWidthQ = 1, kWidthSlope = 2 };

constexpr std::int32_t kCurveExponential = 800;

struct BravulonBiquad {
  float frequency;  // Hz
  float gain;       // dB
  float bandwidth;  // octaves
  float Q;
  float slope;
  std::int32_t type;
  float lastOutput;
  float A;
  float omega;
  float sin;
  float cos;
  float alpha;
  float beta;
  float a0, a1, a2, b0, b1, b2;
  float reciprocalA0;
  std::int32_t widthMode;
  float x1, x2, y1, y2;
};

struct BravulonCurveTable {
  std::int32_t n = 0;
  float* block = nullptr;  // n + 1 entries; the last repeats entry n - 1
};

// identifier kGlobalSampleRate: the sample rate of every filter of the module (used at
// each filter's next recomputation). Rates that are not positive finite numbers are
// refused. Other identifiers do nothing.
void BravulonModuleSetGlobal(std::int32_t identifier, float value);
float BravulonModuleSampleRate();

// A 1000 Hz low-pass with Q 1 and no history.
void BravulonBiquadReset(BravulonBiquad* biquad);
// Stores one setting and recomputes the coefficients; a value equal to the stored one
// changes nothing. Type values outside the built responses leave the filter unchanged.
void BravulonBiquadSet(BravulonBiquad* biquad, std::int32_t identifier, float value);
// Makes the coefficients again from the stored settings and the module's sample rate now.
void BravulonBiquadRecompute(BravulonBiquad* biquad);
float BravulonBiquadProcess(BravulonBiquad* biquad, float x);
void BravulonBiquadClear(BravulonBiquad* biquad);
void BravulonBiquadRelease(BravulonBiquad* biquad);

// Allocates n + 1 zero-filled entries; leaves the block empty when it cannot.
void BravulonCurveTableInit(BravulonCurveTable* curve, std::int32_t n);
// Fills the curve from low to high; only the exponential kind is built. Nothing happens
// without a block.
void BravulonCurveTableBuild(BravulonCurveTable* curve, std::int32_t kind, float low, float high);
// Linear interpolation at x, limited to 0..1 (NaN as 0); 0 for a curve without a block.
float BravulonCurveTableLookup(const BravulonCurveTable* curve, float x);
void BravulonCurveTableFree(BravulonCurveTable* curve);

}  // namespace bravulon

/*
 * Computes second-order filter coefficients, runs the filters sample by sample, and fills and
 * reads an interpolated exponential curve. BravulonBiquadSet changes a setting and recomputes the
 * coefficients from the settings and the module-wide sample rate; BravulonBiquadProcess then works
 * from those results and the filter's own history. Setting the rate touches no filter, so existing
 * ones need BravulonBiquadRecompute afterwards. A filter must be reset before its first use, and a
 * curve must be initialised and then built before lookups give anything but 0.
 */
#include "plugins/bravulon/bravulon_modules.h"

#include <cmath>
#include <new>

namespace bravulon {
namespace {

// One per loaded module, shared by every instance in the process.
float moduleSampleRate = 44100.0f;
float moduleReciprocalRate = static_cast<float>(1.0 / 44100.0);

constexpr double kTwoPi = 6.283185307179586;
constexpr double kLn2 = 0.6931471805599453;

// Limits that keep every coefficient finite and the filter stable: alpha must stay
// positive, which needs 0 < omega < pi and a positive Q (or bandwidth).
constexpr float kMinQ = 0.01f;
constexpr float kMaxQ = 1000.0f;
constexpr float kMinFrequency = 1.0f;
// Keeps omega at or below 0.49 * 2 * pi = 3.079, just under pi, so its sine stays positive.
constexpr float kMaxFrequencyShare = 0.49f;  // of the sample rate
constexpr float kMinBandwidth = 0.001f;

float Limit(float v, float low, float high) {
  if (!(v >= low)) return low;  // also NaN
  return v > high ? high : v;
}

// The limits apply to local copies and the stored settings stay as given. A frequency of 20000 Hz
// is cut to 10804.5 at a rate of 22050, yet takes full effect again once the rate is 48000. The
// steps depend on each other in order: omega, then sine and cosine, then alpha, then the
// coefficients.
void Recompute(BravulonBiquad* b) {
  const float frequency = Limit(b->frequency, kMinFrequency, kMaxFrequencyShare * moduleSampleRate);
  b->omega = static_cast<float>(frequency * moduleReciprocalRate * kTwoPi);
  b->sin = std::sin(b->omega);
  b->cos = std::cos(b->omega);
  if (b->widthMode == kWidthBandwidth) {
    const float bandwidth = Limit(b->bandwidth, kMinBandwidth, 100.0f);
    b->alpha = static_cast<float>(b->sin * std::sinh(kLn2 * bandwidth * b->omega * 0.5 / b->sin));
  } else if (b->widthMode == kWidthQ) {
    const float q = Limit(b->Q, kMinQ, kMaxQ);
    b->alpha = b->sin / (q + q);
  }
  switch (b->type) {
    case kLowPass:
      b->b1 = 1.0f - b->cos;
      b->b0 = b->b2 = b->b1 * 0.5f;
      break;
    case kHighPass:
      b->b0 = b->b2 = (b->cos + 1.0f) * 0.5f;
      b->b1 = -1.0f - b->cos;
      break;
    case kBandPass:
      // Half the sine, not alpha, makes the peak gain equal Q: (sin / 2) / (sin / (2 * Q)) = Q.
      b->b0 = b->sin * 0.5f;
      b->b2 = b->sin * -0.5f;
      b->b1 = 0.0f;
      break;
    case kNotch:
      b->b0 = b->b2 = 1.0f;
      b->b1 = b->cos * -2.0f;
      break;
  }
  b->a0 = b->alpha + 1.0f;
  b->a1 = b->cos * -2.0f;
  b->a2 = 1.0f - b->alpha;
  b->reciprocalA0 = static_cast<float>(1.0 / b->a0);
}

// The open bounds match the cut toward zero in the later cast: -0.5 becomes type 0 and 3.9 becomes
// type 3. NaN fails both comparisons.
bool IsBuiltType(float v) { return v > -1.0f && v < static_cast<float>(kNotch + 1); }

}  // namespace

void BravulonModuleSetGlobal(std::int32_t identifier, float value) {
  if (identifier != kGlobalSampleRate) return;
  // An unusable rate leaves the previous one in force, which keeps the reciprocal finite.
  if (!(value > 0.0f) || !std::isfinite(value)) return;
  moduleSampleRate = value;
  moduleReciprocalRate = static_cast<float>(1.0 / static_cast<double>(value));
}

float BravulonModuleSampleRate() { return moduleSampleRate; }

void BravulonBiquadReset(BravulonBiquad* b) {
  *b = BravulonBiquad{};
  b->A = 1.0f;
  b->widthMode = kWidthQ;
  b->Q = 1.0f;
  b->type = kLowPass;
  b->frequency = 1000.0f;
  Recompute(b);
  BravulonBiquadClear(b);
}

// An unchanged value returns before the recomputation, so repeating a setting does not pick up a
// new sample rate.
void BravulonBiquadSet(BravulonBiquad* b, std::int32_t identifier, float v) {
  switch (identifier) {
    case kBiquadFrequency:
      if (b->frequency == v) return;
      b->frequency = v;
      break;
    case kBiquadQ:
      if (b->Q == v) return;
      b->Q = v;
      b->widthMode = kWidthQ;
      break;
    case kBiquadType:
      if (static_cast<float>(b->type) == v || !IsBuiltType(v)) return;
      b->type = static_cast<std::int32_t>(v);
      break;
    case kBiquadGain:
      if (b->gain == v) return;
      b->gain = v;
      b->A = std::pow(10.0f, v / 40.0f);
      break;
    case kBiquadSlope:
      if (b->slope == v) return;
      b->slope = v;
      b->widthMode = kWidthSlope;
      break;
    case kBiquadBandwidth:
      if (b->bandwidth == v) return;
      b->bandwidth = v;
      b->widthMode = kWidthBandwidth;
      break;
    default: break;
  }
  Recompute(b);
}

void BravulonBiquadRecompute(BravulonBiquad* b) { Recompute(b); }

float BravulonBiquadProcess(BravulonBiquad* b, float x) {
  const double r = b->reciprocalA0;
  const double y = b->b1 * r * b->x1 + b->b0 * r * x + b->b2 * r * b->x2 - b->a1 * r * b->y1 - b->a2 * r * b->y2;
  // The sum is formed in double, but the output rounded to float is what feeds back as y1.
  const float out = static_cast<float>(y);
  b->x2 = b->x1;
  b->x1 = x;
  b->y2 = b->y1;
  b->y1 = out;
  b->lastOutput = out;
  return out;
}

// Only the history is zeroed; settings and coefficients stay valid.
void BravulonBiquadClear(BravulonBiquad* b) { b->lastOutput = b->x1 = b->x2 = b->y1 = b->y2 = 0.0f; }

void BravulonBiquadRelease(BravulonBiquad*) {}

void BravulonCurveTableInit(BravulonCurveTable* curve, std::int32_t n) {
  curve->n = n;
  // The extra entry lets a lookup read k + 1 even at the last point. A failed allocation leaves a
  // null block, which the other curve functions check for.
  curve->block = n > 0 ? new (std::nothrow) float[static_cast<std::size_t>(n) + 1]() : nullptr;
}

void BravulonCurveTableBuild(BravulonCurveTable* curve, std::int32_t kind, float low, float high) {
  if (!curve->block || kind != kCurveExponential) return;
  const std::int32_t n = curve->n;
  const float ratio = high / low;
  const double octaves = std::log(static_cast<double>(ratio)) / kLn2;
  // With a single entry the divisor is 1, avoiding 0 / 0.
  const float last = static_cast<float>(n > 1 ? n - 1 : 1);
  for (std::int32_t i = 0; i < n; ++i) {
    const double position = static_cast<float>(i) / last;
    curve->block[i] = static_cast<float>(low * std::exp2(octaves * position));
  }
  curve->block[n] = curve->block[n - 1];
}

float BravulonCurveTableLookup(const BravulonCurveTable* curve, float x) {
  if (!curve->block) return 0.0f;
  x = Limit(x, 0.0f, 1.0f);
  // With 1024 entries, x = 0.25 gives p = 255.75, so the result is a quarter of entry 255 plus
  // three quarters of entry 256. At x = 1, k is 1023 and the duplicated entry 1024 is read with
  // weight 0.
  const float p = static_cast<float>(curve->n - 1) * x;
  const auto k = static_cast<std::int32_t>(p);
  const float f = p - static_cast<float>(k);
  return (1.0f - f) * curve->block[k] + f * curve->block[k + 1];
}

void BravulonCurveTableFree(BravulonCurveTable* curve) {
  delete[] curve->block;
  // Makes a second free harmless and later lookups return 0.
  curve->block = nullptr;
}

}  // namespace bravulon

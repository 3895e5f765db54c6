#include "plugins/ferrolune/pvoc_engine.h"

#include "platform/fftw/phase_maths.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace ferrolune {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Non-negative remainder of a stream time modulo a ring length.
int Wrap(long time, int length) {
  const long r = time % length;
  return static_cast<int>(r < 0 ? r + length : r);
}

// A Hamming window over 2*half + 1 points in its even form (centred between -1 and 0, zero at
// +half), multiplied by a sinc that vanishes at multiples of `period`. With the period of the
// FFT length it makes each channel narrow; with the period of the hop the overlapped windows
// interpolate, which is what resynthesis wants.
std::vector<float> HammingSincWindow(int half, int period) {
  std::vector<double> positive(half + 1);
  for (int i = 0; i < half; ++i) positive[i] = 0.54 + 0.46 * std::cos(kPi * (i + 0.5) / half);
  positive[half] = 0.0;
  for (int i = 0; i <= half; ++i) {
    const double x = kPi * (i + 0.5);
    positive[i] *= period * std::sin(x / period) / x;
  }
  std::vector<float> window(2 * half + 1);
  for (int i = 0; i <= half; ++i) window[half + i] = static_cast<float>(positive[i]);
  for (int i = 1; i <= half; ++i) window[half - i] = window[half + i - 1];
  return window;
}

void Scale(std::vector<float>& values, double factor) {
  for (float& v : values) v = static_cast<float>(v * factor);
}

double Sum(const std::vector<float>& values) {
  double sum = 0.0;
  for (float v : values) sum += v;
  return sum;
}

}  // namespace

bool PvocEngine::Init(int rate, int fftLength, int hop, int mode) {
  // A hop or rate of 0 would divide by zero in the window and the frequency factors.
  if (rate < 1 || fftLength < 1 || hop < 1 || (mode != kBounded && mode != kEndless)) return false;
  const int n = fftLength + fftLength % 2;
  if (n / 2 > kMaxHalfLength) return false;
  try {
    if (!fft_.Plan(n / 2)) return false;
    analysisWindow_ = HammingSincWindow(n, n);
    synthesisWindow_ = HammingSincWindow(n, hop);
    inputRing_.assign(std::size_t{8} * n, 0.0f);
    outputRing_.assign(std::size_t{8} * n, 0.0f);
    analysisFrame_.assign(n + 2, 0.0f);
    synthesisFrame_.assign(n + 2, 0.0f);
    lastPhase_.assign(n / 2 + 1, 0.0f);
    phaseSum_.assign(n / 2 + 1, 0.0);
  } catch (const std::bad_alloc&) {
    *this = PvocEngine();
    return false;
  }
  rate_ = rate;
  rateFloat_ = static_cast<float>(rate);
  fftLength_ = n;
  halfLength_ = n;
  hop_ = hop;
  mode_ = mode;
  channelSpacing_ = rateFloat_ / n;

  // Analysis: a sine of amplitude A analyses to amplitude A in its channel.
  Scale(analysisWindow_, 2.0 / Sum(analysisWindow_));
  // Synthesis: with unchanged frames each synthesis frame is N/2 times the folded, analysis-
  // windowed input (the inverse transform's scale), and the overlap-add weights it by the
  // synthesis window. Unit gain therefore needs sum over hops of (N/2) * ws * wa = 1; scaling
  // by the average of that sum gives it. (Scaling by S/2 instead made the voice 512 times too
  // loud.)
  double product = 0.0;
  for (std::size_t i = 0; i < synthesisWindow_.size(); ++i) product += double{synthesisWindow_[i]} * analysisWindow_[i];
  Scale(synthesisWindow_, hop / (n / 2.0 * product));

  const float inputFrameRate = rateFloat_ / hop;
  frequencyFactor_ = static_cast<float>(inputFrameRate / kTwoPi);
  phaseFactor_ = kTwoPi * hop / rate;
  inputTime_ = -static_cast<long>(halfLength_ / hop) * hop;
  outputTime_ = inputTime_;
  inputWrite_ = 0;
  outputRead_ = 0;
  pendingOutput_ = 0;
  return true;
}

int PvocEngine::Analyze(const float* input, float* frame) {
  const int ringLength = static_cast<int>(inputRing_.size());
  const int n = fftLength_;
  // A bounded stream has ended: its blocks are read as silence.
  const bool ended = mode_ == kBounded && inputTime_ > kBoundedLength - halfLength_;
  for (int i = 0; i < hop_; ++i) {
    inputRing_[inputWrite_] = ended ? 0.0f : input[i];
    if (++inputWrite_ == ringLength) inputWrite_ = 0;
  }

  std::fill(analysisFrame_.begin(), analysisFrame_.end(), 0.0f);
  const long start = inputTime_ - halfLength_ - 1;
  int j = Wrap(start, ringLength);
  int k = Wrap(start, n);
  const float* window = analysisWindow_.data() + halfLength_;
  for (int i = -halfLength_; i <= halfLength_; ++i) {
    if (++j == ringLength) j = 0;
    if (++k == n) k = 0;
    analysisFrame_[k] += window[i] * inputRing_[j];
  }

  RealForward(fft_, analysisFrame_.data());

  // Branch-free, so that it vectorises: a channel below 1e-10 keeps its last phase and reports
  // its centre frequency. A weight instead of a second choice on the same condition, which GCC
  // would turn back into a branch.
  float* bins = analysisFrame_.data();
  float* lastPhase = lastPhase_.data();
  for (int c = 0; c <= n / 2; ++c) {
    const double re = bins[2 * c];
    const double im = bins[2 * c + 1];
    const double amplitude = std::sqrt(re * re + im * im);
    const float phase = static_cast<float>(vocilex::fftw::FastAtan2(im, re));
    const float previous = lastPhase[c];
    const double weight = amplitude >= 1e-10 ? 1.0 : 0.0;
    lastPhase[c] = amplitude >= 1e-10 ? phase : previous;
    double delta = (double{phase} - previous) * weight;
    delta = delta > kPi ? delta - kTwoPi : delta;
    delta = delta < -kPi ? delta + kTwoPi : delta;
    bins[2 * c] = static_cast<float>(amplitude);
    bins[2 * c + 1] = static_cast<float>(delta * frequencyFactor_ + double{channelSpacing_} * c);
  }
  std::copy(analysisFrame_.begin(), analysisFrame_.end(), frame);
  Advance();
  return hop_;
}

int PvocEngine::Synthesize(const float* frame, float* output) {
  const int ringLength = static_cast<int>(outputRing_.size());
  const int n = fftLength_;
  float* bins = synthesisFrame_.data();
  double* phaseSum = phaseSum_.data();
  for (int c = 0; c <= n / 2; ++c) {
    const double amplitude = frame[2 * c];
    const double frequency = frame[2 * c + 1];
    phaseSum[c] = vocilex::fftw::WrapPhase(phaseSum[c] + (frequency - double{channelSpacing_} * c) * phaseFactor_);
    const vocilex::fftw::SinCos rotation = vocilex::fftw::FastSinCos(phaseSum[c]);
    bins[2 * c] = static_cast<float>(amplitude * rotation.cos);
    bins[2 * c + 1] = static_cast<float>(amplitude * rotation.sin);
  }

  RealInverse(fft_, synthesisFrame_.data());

  const long start = outputTime_ - halfLength_ - 1;
  int j = Wrap(start, ringLength);
  int k = Wrap(start, n);
  const float* window = synthesisWindow_.data() + halfLength_;
  for (int i = -halfLength_; i <= halfLength_; ++i) {
    if (++j == ringLength) j = 0;
    if (++k == n) k = 0;
    outputRing_[j] += synthesisFrame_[k] * window[i];
  }

  const int delivered = pendingOutput_;
  for (int i = 0; i < delivered; ++i) {
    output[i] = outputRing_[outputRead_];
    outputRing_[outputRead_] = 0.0f;
    if (++outputRead_ == ringLength) outputRead_ = 0;
  }
  Advance();
  return delivered;
}

void PvocEngine::Advance() {
  inputTime_ += hop_;
  outputTime_ += hop_;
  const long reach = halfLength_;
  if (outputTime_ > reach + hop_) {
    pendingOutput_ = hop_;
  } else if (outputTime_ > reach) {
    pendingOutput_ = static_cast<int>(outputTime_ - reach);
  } else {
    pendingOutput_ = 0;
    // During start-up the first windows reach before time 0 and wrap to the end of the
    // ring; clear what lies beyond the written part so that it is never played.
    const int ringLength = static_cast<int>(outputRing_.size());
    for (long i = std::max(outputTime_ + reach, 1L); i < ringLength; ++i) outputRing_[i] = 0.0f;
  }
}

}  // namespace ferrolune

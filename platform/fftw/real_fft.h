#pragma once
// Real-data FFTs over FFTW 3 (double precision) in the compact layout the spectral plug-ins
// work in: N real samples <-> N/2 + 1 complex values stored as interleaved (re, im) pairs,
// bin 0 to bin N/2, so N + 2 doubles. The forward transform is unscaled; the inverse is scaled
// by 1/N, so that a forward and an inverse transform give back the input.

#include <array>

struct fftw_plan_s;

namespace vocilex::fftw {

class RealFft {
 public:
  static constexpr int kLowestOrder = 1;
  static constexpr int kHighestOrder = 20;

  // Plans every length 2^minOrder .. 2^maxOrder (FFTW_ESTIMATE) and allocates the work
  // buffers for the largest. Not real-time safe: construct outside the audio thread. The
  // first construction keeps FFTW loaded for the rest of the process, so that unloading a
  // plug-in cannot take FFTW's planner memory with it.
  // Throws std::invalid_argument for orders outside kLowestOrder..kHighestOrder or
  // minOrder > maxOrder, std::bad_alloc when FFTW cannot allocate or plan.
  RealFft(int minOrder, int maxOrder);
  ~RealFft();
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  int MinOrder() const { return minOrder_; }
  int MaxOrder() const { return maxOrder_; }

  // samples: 2^order values; spectrum: 2^order + 2 values. Neither is changed but the output.
  // Real-time safe. An order outside the planned range does nothing and returns false.
  bool Forward(int order, const double* samples, double* spectrum);
  bool Inverse(int order, const double* spectrum, double* samples);

 private:
  void Release();

  int minOrder_;
  int maxOrder_;
  double* real_ = nullptr;     // 2^maxOrder samples
  double* complex_ = nullptr;  // 2^maxOrder + 2 values
  std::array<fftw_plan_s*, kHighestOrder + 1> forward_{};
  std::array<fftw_plan_s*, kHighestOrder + 1> inverse_{};
};

}  // namespace vocilex::fftw

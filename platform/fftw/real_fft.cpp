#include "platform/fftw/real_fft.h"

#include <fftw3.h>

#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

#include "platform/loader/keep_library_loaded.h"

namespace vocilex::fftw {
namespace {

// FFTW keeps its planner's memory (solutions, twiddle tables) until the library itself goes.
// A host that unloads a plug-in takes FFTW with it when no one else uses it, and that memory
// is lost on every reload; kept loaded for the rest of the process, FFTW reuses it instead.
void KeepFftwLoaded() {
  for (void* symbol :
       {reinterpret_cast<void*>(&fftw_execute), reinterpret_cast<void*>(&fftw_make_planner_thread_safe)}) {
    KeepLibraryLoaded(symbol);
  }
}

// Plug-ins of several kinds may plan in the same host process from different threads;
// FFTW's planner is not reentrant unless told so once per process.
void PrepareFftw() {
  static std::once_flag once;
  std::call_once(once, [] {
    KeepFftwLoaded();
    fftw_make_planner_thread_safe();
  });
}

}  // namespace

RealFft::RealFft(int minOrder, int maxOrder) : minOrder_(minOrder), maxOrder_(maxOrder) {
  if (minOrder < kLowestOrder || maxOrder > kHighestOrder || minOrder > maxOrder) {
    throw std::invalid_argument("RealFft: FFT orders out of range");
  }
  PrepareFftw();
  const int largest = 1 << maxOrder;
  real_ = fftw_alloc_real(largest);
  complex_ = fftw_alloc_real(largest + 2);
  bool planned = real_ && complex_;
  for (int order = minOrder; planned && order <= maxOrder; ++order) {
    const int n = 1 << order;
    auto* spectrum = reinterpret_cast<fftw_complex*>(complex_);
    forward_[order] = fftw_plan_dft_r2c_1d(n, real_, spectrum, FFTW_ESTIMATE);
    inverse_[order] = fftw_plan_dft_c2r_1d(n, spectrum, real_, FFTW_ESTIMATE);
    planned = forward_[order] && inverse_[order];
  }
  if (!planned) {
    Release();
    throw std::bad_alloc();
  }
}

RealFft::~RealFft() { Release(); }

void RealFft::Release() {
  for (int order = minOrder_; order <= maxOrder_; ++order) {
    if (forward_[order]) fftw_destroy_plan(forward_[order]);
    if (inverse_[order]) fftw_destroy_plan(inverse_[order]);
    forward_[order] = inverse_[order] = nullptr;
  }
  fftw_free(real_);
  fftw_free(complex_);
  real_ = complex_ = nullptr;
}

bool RealFft::Forward(int order, const double* samples, double* spectrum) {
  if (order < minOrder_ || order > maxOrder_) return false;
  const int n = 1 << order;
  // Copying through our own aligned buffers keeps the caller free of FFTW's alignment rules
  // and leaves the input untouched; the copy is small next to the transform.
  std::memcpy(real_, samples, sizeof(double) * n);
  fftw_execute(forward_[order]);
  std::memcpy(spectrum, complex_, sizeof(double) * (n + 2));
  return true;
}

bool RealFft::Inverse(int order, const double* spectrum, double* samples) {
  if (order < minOrder_ || order > maxOrder_) return false;
  const int n = 1 << order;
  std::memcpy(complex_, spectrum, sizeof(double) * (n + 2));
  fftw_execute(inverse_[order]);  // destroys complex_, which is ours
  const double scale = 1.0 / n;
  for (int i = 0; i < n; ++i) samples[i] = real_[i] * scale;
  return true;
}

}  // namespace vocilex::fftw

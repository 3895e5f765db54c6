#pragma once
// Symmetric window functions over n points (denominator n - 1), the shapes the spectral
// pitch shifter offers. Each multiplies the window into the values already in the buffer.

namespace vocilex::fftw {

enum class WindowShape { Hann, Hamming, Blackman, Bartlett };

// Blackman's family parameter: alpha = -0.16 gives 0.42 - 0.5 cos(x) + 0.08 cos(2x).
inline constexpr double kClassicBlackmanAlpha = -0.16;

void MultiplyHann(double* values, int n);
void MultiplyHamming(double* values, int n);
void MultiplyBlackman(double* values, int n, double alpha);
void MultiplyBartlett(double* values, int n);

// Sets values[0..n) to 1 and multiplies the shape in (Blackman with the classic alpha).
// Real-time safe (no allocation); costs n cosines.
void FillWindow(WindowShape shape, double* values, int n);

}  // namespace vocilex::fftw

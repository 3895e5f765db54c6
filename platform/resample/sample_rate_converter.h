#pragma once
// Streaming sample-rate conversion of one channel of float samples.
//
// A thin layer over libsoxr. The converter keeps its filter state between calls, so a
// signal fed in slices comes out as if it had been converted in one piece; that is what
// lets a looping sound run from its end into its start without a click.

#include <cstddef>

namespace vocilex {

class SampleRateConverter {
 public:
  SampleRateConverter() = default;
  ~SampleRateConverter();
  SampleRateConverter(const SampleRateConverter&) = delete;
  SampleRateConverter& operator=(const SampleRateConverter&) = delete;

  // Prepares a conversion from inputRate to outputRate (both in Hz, > 0). Replaces any
  // earlier configuration. Returns false when the library refuses the rates.
  // Not real-time safe (allocates).
  bool Open(double inputRate, double outputRate);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // Converts count input samples and writes what is ready to output, at most capacity
  // samples; returns the number written. Output the converter cannot hand out yet (the
  // filter's delay, or a full output) stays inside and comes with a later call.
  // Returns 0 and sets failed() on a library error.
  size_t Process(const float* input, size_t count, float* output, size_t capacity);

  // Marks the end of the signal and writes the remaining tail, at most capacity samples;
  // returns the samples written. Call again until it returns 0 to drain a long tail.
  // After a flush only Restart makes the converter accept input again.
  size_t Flush(float* output, size_t capacity);

  // Forgets the signal so far (keeps the rates): the next input starts a new signal.
  void Restart();

  // Output samples a slice of count input samples may produce, with room for the tail
  // the filter releases late. Size output buffers with it.
  size_t MaxOutputFor(size_t count) const;

  bool failed() const { return failed_; }

 private:
  void* handle_ = nullptr;  // soxr_t, kept opaque so that callers need no library header
  double ratio_ = 1.0;
  bool failed_ = false;
};

}  // namespace vocilex

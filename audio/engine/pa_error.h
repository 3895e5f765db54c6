#pragma once
// Error numbers of the wave streams, the engine, the mixer and the device lookups, and
// their texts.

#include <string>

namespace vocilex {

enum PaError : int {
  kPaSuccess = 0,
  kPaThreadError = 1,      // the I/O thread could not be created
  kPaTimeout = 2,          // time-out expired
  kPaOpenError = 3,        // a stream could not be opened
  kPaNoMemory = 4,         // out of memory
  kPaBufferError = 5,      // the stream buffers could not be created
  kPaStreamNotFound = 6,   // the stream is not open
  kPaStartError = 7,       // a stream could not be started
  kPaStopError = 8,        // a stream could not be stopped
  kPaNoFreeBuffer = 9,     // every output buffer is queued
  kPaIoError = 10,         // the driver refused a write
  kPaNoDriver = 11,        // the device or the sound server went away
  kPaInvalidParam = 12,    // incorrect parameter (also an unknown device number)
  kPaMixerError = 13,      // the device has no mixer
  kPaDeviceNotFound = 14,  // no device of that name
  kPaMixerNoDriver = 15,   // the mixer's driver is gone
  kPaStreamBusy = 16,      // the engine thread found the stream being started, stopped or reopened
};

// The string-table text of an error number ("Undefined error" for numbers without one).
const std::string& PaErrorText(int error);

}  // namespace vocilex

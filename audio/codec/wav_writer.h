#pragma once
// Saving samples as a canonical 44-byte-header RIFF/WAVE file.

#include <cstdint>
#include <string>

#include "audio/base/sample_buffer.h"
#include "audio/codec/wave_format_ex.h"

namespace vocilex {

// Who may read a saved file: whom the process's umask lets, or its owner alone (0600 whatever
// the umask), as for a recording of a call.
enum class WavReaders { kByUmask, kOwnerOnly };

// Writes the header for format (its first 16 bytes: tag to bits per sample) and the
// bytes of data to path. An existing file is replaced only once the new one is complete:
// the file is written beside it under a temporary name and then renamed, so neither a
// failed save nor a process that has the old file mapped sees a half-written file.
// Returns false on any failure, leaving no new file behind.
bool ACSaveToWav(const void* data, uint32_t bytes, const WaveFormatEx& format, const std::string& path,
                 WavReaders readers = WavReaders::kByUmask);

// Saves the buffer's samples as 16-bit mono PCM at 44100 Hz.
bool ACSaveBufferToWav(const SampleBuffer& buffer, const std::string& path,
                       WavReaders readers = WavReaders::kByUmask);

}  // namespace vocilex

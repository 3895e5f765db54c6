#pragma once
// The file stream of one side of a sound slot. Adds what the pipeline needs beyond
// AudioFileStream: its mixing scratch sized when the sound is loaded, so that the engine
// thread never allocates when it first mixes the sound.

#include <cstddef>

#include "audio/codec/audio_file_stream.h"

namespace vocilex {

class SoundSlotStream : public AudioFileStream {
 public:
  // Service thread, before the engine thread may mix the stream.
  void PrepareMix(size_t samples) { ReserveMixBuffer(samples); }
};

}  // namespace vocilex

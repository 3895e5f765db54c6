#pragma once
// A recording stream: every buffer is with the driver while started; each filled one
// comes back through the engine's OnInputData and is queued again at once.

#include "audio/engine/pa_stream.h"

namespace vocilex {

class PaStreamIn : public PaStream {
 public:
  PaStreamIn() = default;
  ~PaStreamIn() override;

  int Open(int device, uint32_t bits, uint32_t rate, uint32_t bufferMs, uint32_t bufferCount, PortAudio* engine);
  int Start();
  int Stop();
  void Close();
  // Queues one buffer with the driver; the driver's result.
  // Engine thread. No allocation; waits for the stream's lock (see PaStream) and logs errors.
  wave::WaveResult AddBuffer(wave::WaveHeader* header);
};

}  // namespace vocilex

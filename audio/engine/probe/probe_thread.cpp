/*
 * Joins the worker before closing the stream, since the worker uses that stream until it ends.
 */
#include "audio/engine/probe/probe_thread.h"

namespace vocilex::probe {

void StopProbeThread(std::atomic<bool>& running, std::thread& thread, std::unique_ptr<wave::WaveStream>& stream) {
  running = false;
  if (thread.joinable()) thread.join();
  if (stream) {
    stream->Reset();
    stream->Close();
    stream.reset();
  }
}

}  // namespace vocilex::probe

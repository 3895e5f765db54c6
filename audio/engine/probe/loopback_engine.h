#pragma once
// A microphone-to-playback engine for measurements: each recorded block goes through ring
// control to the output, as the voice service passes its blocks, and the engine keeps a
// record of every block (queue length found, ring action, write result) in memory that
// is reserved before the first block.

#include <atomic>
#include <string>
#include <vector>

#include "audio/engine/pa_stream_in.h"
#include "audio/engine/pa_stream_out.h"
#include "audio/engine/port_audio.h"

namespace vocilex::probe {

struct LoopbackSettings {
  std::string microphone;  // recording device name (part of it)
  std::string output;      // playback device name (part of it)
  uint32_t rate = 44100;
  uint32_t bufferMs = 20;
  uint32_t bufferCount = 10;
  uint32_t ringMinMs = 40;
  uint32_t ringMaxMs = 60;
  uint32_t maxBlocks = 3000;  // how many blocks the record holds
  size_t inputSamples = 0;    // how many recorded samples the record keeps (0: none)
};

struct BlockRecord {
  uint32_t queued = 0;         // samples queued on the output before the block was written
  int action = 0;              // RingAction
  int written = 0;             // samples written
  int result = 0;              // PaError of the write
  uint64_t serverTrouble = 0;  // ServerTrouble() when the block arrived
};

class LoopbackEngine : public PortAudio {
 public:
  ~LoopbackEngine() override;
  // Starts the engine and opens and starts both streams; a PaError.
  int Start(const LoopbackSettings& settings);
  void Stop();

  void OnInputData(PaBufferInfo* buffer) override;

  // Sound-server trouble so far (while running): playback underflows of the output and
  // recorded bytes the microphone stream lost.
  uint64_t ServerTrouble() const;

  size_t BlockCount() const { return blocks_.load(std::memory_order_acquire); }
  // The record of the blocks so far (stable once Stop returned).
  const std::vector<BlockRecord>& Blocks() const { return records_; }
  PaStreamOut& Output() { return output_; }
  // The microphone's samples as the engine received them, before ring control (stable once
  // Stop returned): what the sound server delivered.
  const std::vector<int16_t>& Input() const { return input_; }
  size_t InputCount() const { return inputCount_.load(std::memory_order_acquire); }

 private:
  PaStreamIn microphone_;
  PaStreamOut output_;
  std::vector<int16_t> work_;
  std::vector<BlockRecord> records_;
  std::atomic<size_t> blocks_{0};
  std::vector<int16_t> input_;
  std::atomic<size_t> inputCount_{0};
};

}  // namespace vocilex::probe

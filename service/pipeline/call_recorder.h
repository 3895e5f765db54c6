#pragma once
// The recording of a call: the user's side (each block that went to the virtual card) mixed
// with the chat program's sound captured from "Vocilex Output".
//
// The engine thread only copies blocks into a ring reserved up front (about four seconds of
// both sides); a drain thread of the recorder's own moves them into the growing recording,
// doing the mixing and the skipping of a quiet start there, in the order the engine thread
// produced them, so the result is the same sample for sample as if it were done per block.
//
// When the ring is full (the drain thread was held up for seconds) the engine thread drops
// that block, whole, and counts it; the drain thread writes the count to the log. The engine
// thread never waits.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/base/sample_buffer.h"
#include "service/pipeline/record_ring.h"

namespace vocilex {

class CallRecorder {
 public:
  // About four seconds of both sides at 44100 Hz, with room for the record headers.
  static constexpr size_t kDefaultRingBytes = 4 * 44100 * 2 * sizeof(int16_t) + 64 * 1024;

  // `recording` gates the engine thread's side; the recorder writes it in Start, Stop and Save.
  explicit CallRecorder(std::atomic<bool>& recording, size_t ringBytes = kDefaultRingBytes);
  ~CallRecorder();
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  // --- service thread ---
  // Starts or continues the recording; quiet samples at its start are skipped again.
  void Start();
  void Stop();
  // Ends the recording and writes everything recorded so far as a 44100 Hz mono WAV file. On
  // success the recording is emptied; when the file cannot be written it is kept. An empty
  // path discards the recording and reports false.
  bool Save(const std::string& path);
  // Samples in the recording, counting every block the engine thread has handed over.
  uint32_t Samples();
  // Blocks the engine thread dropped because the ring was full.
  uint64_t DroppedBlocks() const { return dropped_.load(); }

  // --- engine thread: copies only; nothing happens while not recording ---
  // Engine thread. Real-time safe: copies the block into the ring, or drops and counts it.
  void AddIncoming(const int16_t* samples, uint32_t count);
  // Engine thread. Real-time safe: copies the block into the ring, or drops and counts it.
  void AddOutgoing(const int16_t* samples, uint32_t count, uint8_t minVol);

 private:
  enum Kind : uint8_t { kIncoming = 0, kOutgoing = 1 };
  enum Flags : uint8_t { kSkipQuietAgain = 1 };

  // Engine thread. Real-time safe. Counts the block as dropped when it does not fit.
  bool Push(const RecordRing::Header& header, const int16_t* samples);
  // Waits until the engine thread is out of AddIncoming/AddOutgoing (microseconds), so that a
  // cleared `recording` flag is seen by every later block.
  void WaitForEngineStep() const;
  // Moves every pending record into the recording; caller holds drainLock_.
  void DrainLocked();
  void ApplyOutgoing(const RecordRing::Header& header);
  void LogDropsLocked();
  void DrainLoop();
  void Wake();

  std::atomic<bool>& recording_;
  RecordRing ring_;

  // Engine thread.
  std::atomic<bool> engineStep_{false};
  std::atomic<uint32_t> starts_{0};
  uint32_t startsSeen_ = 0;
  std::atomic<uint64_t> dropped_{0};

  // The recording; under drainLock_.
  std::mutex drainLock_;
  SampleBufferArray recorded_;
  SampleBufferList incomingQueue_;  // chat sound not yet mixed into a block
  bool skipLeadingQuiet_ = true;
  std::vector<int16_t> recordSamples_;
  std::vector<int16_t> mix_;
  uint64_t droppedLogged_ = 0;

  // The drain thread.
  std::mutex wakeLock_;
  std::condition_variable wakeUp_;
  bool woken_ = false;
  bool stopping_ = false;
  std::thread drainThread_;
};

}  // namespace vocilex

#pragma once
// The queue of decoded blocks between a decoder and the audio thread.
//
// All storage is reserved when the decoder opens: the samples live in one ring, the
// blocks are records of where each one lies in it. Pushing and reading only copy, so a
// sound can be decoded and read on the audio thread without touching the heap.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vocilex {

class DecodedBlockQueue {
 public:
  // Most blocks queued at once; more than the decoders ever hold.
  static constexpr size_t kMaxBlocks = 16;

  DecodedBlockQueue() = default;
  DecodedBlockQueue(const DecodedBlockQueue&) = delete;
  DecodedBlockQueue& operator=(const DecodedBlockQueue&) = delete;

  // Empties the queue and gives it room for the given number of samples. Allocates; not
  // real-time safe.
  void Reserve(size_t samples);
  // Gives the queue room for at least the given number of samples, keeping the blocks queued.
  // Allocates when it grows; not real-time safe.
  void Grow(size_t samples);
  // Empties the queue and gives its storage back.
  void Release();

  // Appends a copy of n samples as one block. False, and nothing queued, when n is 0 or
  // the block does not fit. Real-time safe.
  bool Push(const int16_t* samples, size_t n);
  // Copies up to n samples from the front blocks into out; a block read to its end
  // leaves the queue. Returns the samples copied. Real-time safe.
  size_t Read(int16_t* out, size_t n);
  // Drops every block; keeps the storage. Real-time safe.
  void Clear();

  size_t Count() const { return count_; }
  size_t Capacity() const { return capacity_; }

 private:
  struct Block {
    size_t length = 0;  // samples pushed with the block
    size_t read = 0;    // of them already read
  };

  std::unique_ptr<int16_t[]> ring_;
  size_t capacity_ = 0;
  size_t readAt_ = 0;  // ring position of the next sample to read
  size_t used_ = 0;    // samples stored and not yet read
  Block blocks_[kMaxBlocks];
  size_t first_ = 0;  // index of the front block in blocks_
  size_t count_ = 0;
};

}  // namespace vocilex

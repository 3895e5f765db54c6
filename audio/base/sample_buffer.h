#pragma once
// Containers of signed 16-bit samples that carry audio between producers and consumers working
// in different block sizes. None of them locks; each has one owner at a time.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace vocilex {

// One linear buffer with a read cursor.
struct SampleBuffer {
  SampleBuffer() = default;
  SampleBuffer(const SampleBuffer&) = delete;
  SampleBuffer& operator=(const SampleBuffer&) = delete;
  ~SampleBuffer() { Free(); }

  // Frees what the buffer held and gives it empty storage for `samples` samples.
  void Allocate(uint32_t samples);
  // Copies min(n, capacity - fill) samples behind the filled part and makes all filled samples
  // readable from the start; 0 when full, n is 0 or samples is null.
  uint32_t Append(const int16_t* samples, uint32_t n);
  void Free();

  std::unique_ptr<int16_t[]> data;
  uint32_t capacity = 0;
  uint32_t fill = 0;
  int16_t* cursor = nullptr;  // next sample to read; null = read to the end
  int16_t* begin = nullptr;
  int16_t* end = nullptr;
  uint32_t length = 0;
  bool loop = false;
};

// A first-in first-out queue of buffers that is read in any amount.
class SampleBufferList {
 public:
  SampleBufferList() = default;
  SampleBufferList(const SampleBufferList&) = delete;
  SampleBufferList& operator=(const SampleBufferList&) = delete;
  ~SampleBufferList() { Clear(); }

  // Appends a copy of n samples as one new buffer of exactly n samples; n = 0 adds nothing.
  void Add(const int16_t* samples, uint32_t n);
  // Copies up to n samples from the front into out; finished buffers are freed, looping ones
  // wrap around. Returns the samples copied; the rest of out is left as it was.
  uint32_t Read(int16_t* out, uint32_t n);
  void Clear();

  size_t Count() const { return buffers_.size(); }
  // The front buffer (for callers that mark it looping); null when the list is empty.
  SampleBuffer* Front() { return buffers_.empty() ? nullptr : buffers_.front().get(); }

 private:
  std::list<std::unique_ptr<SampleBuffer>> buffers_;
};

// An append-only chain of 65536-sample buffers that grows without moving samples.
class SampleBufferArray {
 public:
  static constexpr uint32_t kBlockSamples = 65536;

  SampleBufferArray() = default;
  SampleBufferArray(const SampleBufferArray&) = delete;
  SampleBufferArray& operator=(const SampleBufferArray&) = delete;
  ~SampleBufferArray() { Clear(); }

  void Append(const int16_t* samples, uint32_t n);
  void AddBlock();
  // Joins every buffer into target (freed first, sized for Total()); returns the buffer count.
  size_t Concat(SampleBuffer& target);
  void Clear();

  uint32_t Total() const { return total_; }
  size_t Count() const { return blocks_.size(); }
  const SampleBuffer& Block(size_t index) const { return *blocks_[index]; }

 private:
  std::vector<std::unique_ptr<SampleBuffer>> blocks_;
  uint32_t total_ = 0;
};

}  // namespace vocilex

#pragma once
// A locked queue of byte blocks with a limit on the bytes it holds: one thread appends blocks,
// another takes out as many bytes as it wants; when the queue is full the oldest blocks are
// dropped, so a slow reader always gets the newest data (the oscilloscope samples).
//
// With a limit the storage is reserved at construction, so Add copies without allocating; it
// only grows its block index when blocks are unusually small. The audio thread uses TryAdd,
// which neither waits for the lock nor allocates.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vocilex {

class ListMem {
 public:
  // limit: the most bytes the list may hold; 0 = no limit.
  explicit ListMem(uint32_t limit);
  ~ListMem();
  ListMem(const ListMem&) = delete;
  ListMem& operator=(const ListMem&) = delete;

  // Appends a copy of the block, dropping the oldest blocks (and cutting this one) to stay
  // within the limit.
  void Add(const void* data, uint32_t bytes);
  // Add for a thread that must not wait: false, and nothing added, when the lock is busy. With
  // a limit it never allocates: when the block index is full the oldest block goes instead.
  bool TryAdd(const void* data, uint32_t bytes);
  // Takes whole blocks from the oldest end: copies up to `bytes` bytes to destination; a block
  // copied only in part loses its remaining bytes. Returns the bytes copied.
  uint32_t Get(void* destination, uint32_t bytes);
  // Get of everything held (up to `bytes`) and Clear under one hold of the lock, so that no
  // block added meanwhile is emptied away unseen. Returns the bytes copied.
  uint32_t TakeAll(void* destination, uint32_t bytes);
  void Clear();

  // Bytes held now; read without the lock to size a request.
  uint32_t Total() const { return total_.load(std::memory_order_relaxed); }
  uint32_t Limit() const { return limit_; }
  size_t BlockCount() const;

 private:
  friend class ListMemTestAccess;
  struct Block {
    uint64_t offset;  // position of the first byte in the byte ring (a running count)
    uint32_t size;
  };

  void AddLocked(const void* data, uint32_t bytes, bool mayGrowIndex);
  uint32_t GetLocked(void* destination, uint32_t bytes);
  void ClearLocked();
  void DropOldest();
  void PushBlock(const Block& block);
  void EnsureByteRoom(uint64_t bytes);
  void CopyIn(uint64_t offset, const uint8_t* data, uint32_t bytes);
  void CopyOut(uint64_t offset, uint8_t* destination, uint32_t bytes) const;

  mutable std::mutex lock_;
  const uint32_t limit_;
  std::atomic<uint32_t> total_{0};
  // Bytes live in a ring addressed by running offsets modulo its size.
  std::vector<uint8_t> bytes_;
  uint64_t writeOffset_ = 0;
  // Blocks live in a ring of records: head_ is the oldest, count_ the number held.
  std::vector<Block> blocks_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace vocilex

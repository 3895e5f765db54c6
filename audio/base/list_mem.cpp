/*
 * Queues byte blocks in two rings, one for the bytes and one for the records that say where each
 * block starts and how long it is. The public methods take the lock and pass on to the private
 * ones, which expect it to be held and must not call a public method, as the mutex is not
 * recursive. Adding first makes room, by dropping old blocks under a limit or by growing the byte
 * ring without one, then copies the bytes and records the block. Taking copies from the oldest
 * block onwards and drops each block it has read.
 */
#include "audio/base/list_mem.h"

#include <algorithm>
#include <cstring>

#include "audio/base/log.h"

namespace vocilex {
namespace {
constexpr size_t kInitialBlockRecords = 256;
constexpr size_t kInitialUnlimitedBytes = 64 * 1024;
}  // namespace

ListMem::ListMem(uint32_t limit) : limit_(limit) {
  LogPoint("ListMem::ListMem");
  // With a limit the ring has exactly that size, so staying within the limit also means that the
  // bytes fit.
  bytes_.resize(limit != 0 ? limit : kInitialUnlimitedBytes);
  blocks_.resize(kInitialBlockRecords);
}

ListMem::~ListMem() {
  LogPoint("ListMem::~ListMem");
  Clear();
}

size_t ListMem::BlockCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return count_;
}

// Needs at least one held block. The bytes stay in the ring; only the total and the record index
// move on.
void ListMem::DropOldest() {
  const Block& oldest = blocks_[head_];
  // A plain load and store is enough because changes happen under the lock; the atomic is there
  // for Total, which reads without it.
  total_.store(total_.load(std::memory_order_relaxed) - oldest.size, std::memory_order_relaxed);
  head_ = (head_ + 1) % blocks_.size();
  --count_;
}

void ListMem::PushBlock(const Block& block) {
  if (count_ == blocks_.size()) {
    // Rare: many tiny blocks. Unroll the ring into a larger one.
    std::vector<Block> larger(blocks_.size() * 2);
    // With 4 records and head_ at 3, the order 3, 0, 1, 2 becomes 0, 1, 2, 3, so head_ restarts at
    // 0.
    for (size_t i = 0; i < count_; ++i) larger[i] = blocks_[(head_ + i) % blocks_.size()];
    blocks_.swap(larger);
    head_ = 0;
  }
  blocks_[(head_ + count_) % blocks_.size()] = block;
  ++count_;
}

// Without a limit the byte ring grows (doubling) so that everything held plus the new block fits.
void ListMem::EnsureByteRoom(uint64_t bytes) {
  // Summed in 64 bits, as two 32-bit counts could overflow.
  uint64_t needed = total_.load(std::memory_order_relaxed) + bytes;
  if (needed <= bytes_.size()) return;
  size_t size = bytes_.size();
  while (size < needed) size *= 2;
  std::vector<uint8_t> larger(size);
  // Re-base every block so that the oldest starts at offset 0 of the new ring.
  uint64_t offset = 0;
  for (size_t i = 0; i < count_; ++i) {
    Block& block = blocks_[(head_ + i) % blocks_.size()];
    // CopyOut reads the old ring through the old offset, so the block's offset may change only
    // after it and the rings may be swapped only after the loop.
    CopyOut(block.offset, larger.data() + offset, block.size);
    block.offset = offset;
    offset += block.size;
  }
  bytes_.swap(larger);
  writeOffset_ = offset;
}

// Copies in two parts when the block runs past the end: in a ring of 10, 5 bytes at offset 18
// start at 8, so 2 go to the end and 3 to the front.
void ListMem::CopyIn(uint64_t offset, const uint8_t* data, uint32_t bytes) {
  size_t start = static_cast<size_t>(offset % bytes_.size());
  size_t first = std::min<size_t>(bytes, bytes_.size() - start);
  std::memcpy(bytes_.data() + start, data, first);
  std::memcpy(bytes_.data(), data + first, bytes - first);
}

void ListMem::CopyOut(uint64_t offset, uint8_t* destination, uint32_t bytes) const {
  size_t start = static_cast<size_t>(offset % bytes_.size());
  size_t first = std::min<size_t>(bytes, bytes_.size() - start);
  std::memcpy(destination, bytes_.data() + start, first);
  std::memcpy(destination + first, bytes_.data(), bytes - first);
}

void ListMem::Add(const void* data, uint32_t bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  AddLocked(data, bytes, true);
}

bool ListMem::TryAdd(const void* data, uint32_t bytes) {
  std::unique_lock<std::mutex> guard(lock_, std::try_to_lock);
  if (!guard.owns_lock()) return false;
  AddLocked(data, bytes, limit_ == 0);
  return true;
}

void ListMem::AddLocked(const void* data, uint32_t bytes, bool mayGrowIndex) {
  // Null data still adds a block, an empty one, which GetLocked later discards.
  if (data == nullptr) bytes = 0;
  // Dropping one block here leaves a free record, so PushBlock does not allocate.
  if (!mayGrowIndex && count_ == blocks_.size()) DropOldest();
  // With a limit of 100 and blocks of 30 and 30 held, adding 50 drops one block and ends at 80.
  // Adding 150 drops everything and keeps the first 100 bytes.
  if (limit_ != 0) {
    while (count_ > 0 && uint64_t{total_.load(std::memory_order_relaxed)} + bytes > limit_) DropOldest();
    uint32_t room = limit_ - total_.load(std::memory_order_relaxed);
    if (bytes >= room) bytes = room;
  } else {
    EnsureByteRoom(bytes);
  }
  // The bytes of the held blocks are the `total` bytes just behind writeOffset_, so a new block
  // written at writeOffset_ never overwrites a held one while total + bytes fits the ring.
  if (bytes > 0) CopyIn(writeOffset_, static_cast<const uint8_t*>(data), bytes);
  PushBlock({writeOffset_, bytes});
  writeOffset_ += bytes;
  total_.store(total_.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
}

uint32_t ListMem::Get(void* destination, uint32_t bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  return GetLocked(destination, bytes);
}

uint32_t ListMem::TakeAll(void* destination, uint32_t bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  const uint32_t copied = GetLocked(destination, bytes);
  // Calls ClearLocked because Clear would lock the mutex a second time.
  ClearLocked();
  return copied;
}

uint32_t ListMem::GetLocked(void* destination, uint32_t bytes) {
  auto* out = static_cast<uint8_t*>(destination);
  uint32_t copied = 0;
  // With blocks of 4 and 6 bytes and a request for 7, it copies 4 and then 3, drops both blocks
  // and returns 7.
  while (count_ > 0) {
    const Block& oldest = blocks_[head_];
    if (oldest.size == 0) {
      DropOldest();
      continue;
    }
    uint32_t take = std::min(bytes, oldest.size);
    // The request is used up, so this block stays whole for the next call.
    if (take == 0) break;
    CopyOut(oldest.offset, out + copied, take);
    copied += take;
    bytes -= take;
    DropOldest();
  }
  return copied;
}

void ListMem::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  ClearLocked();
}

// Keeps the storage of both rings, so adding after a clear can reuse it.
void ListMem::ClearLocked() {
  head_ = 0;
  count_ = 0;
  writeOffset_ = 0;
  total_.store(0, std::memory_order_relaxed);
}

}  // namespace vocilex

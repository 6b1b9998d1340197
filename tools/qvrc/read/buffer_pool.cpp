/*
 * Recycles heap blocks among the buffers a thread makes. A PoolInUse points the thread's poolInUse
 * at a pool, each non-empty Buffer made meanwhile takes its block there, and Release hands the
 * block back to the pool that the buffer remembers. So a pool must outlive its buffers and, as
 * nothing here locks, they must be released on its own thread.
 */
#include "read/buffer_pool.h"

#include <utility>

namespace qvrc {
namespace {

thread_local BufferPool* poolInUse = nullptr;

}  // namespace

BufferPool::~BufferPool() {
    for (Block& block : free_) delete[] block.bytes;
}

BufferPool::Block BufferPool::Take(size_t size) {
    // free_ runs from smallest to largest, so the first block that fits is also the tightest.
    for (size_t i = 0; i < free_.size(); ++i)
        if (free_[i].capacity >= size) {
            Block block = free_[i];
            free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(i));
            kept_ -= block.capacity;
            return block;
        }
    size_t capacity = 4096;  // a power of two, so that the next file's likely fits
    while (capacity < size && capacity < POOL_KEPT_MAX) capacity *= 2;
    // Doubling stops at POOL_KEPT_MAX: 5000 bytes get 8192, but 3 MiB gets exactly 3 MiB, a block
    // that Give will not keep.
    if (capacity < size) capacity = size;
    return {new uint8_t[capacity], capacity};
}

// Smaller blocks are kept before larger ones: a larger one first makes
// room by the larger ones kept, and is let go when that is not enough.
void BufferPool::Give(Block block) {
    while (!free_.empty() && kept_ + block.capacity > POOL_KEPT_MAX &&
           free_.back().capacity >= block.capacity) {
        kept_ -= free_.back().capacity;
        delete[] free_.back().bytes;
        free_.pop_back();
    }
    if (kept_ + block.capacity > POOL_KEPT_MAX) {
        delete[] block.bytes;
        return;
    }
    size_t at = 0;
    while (at < free_.size() && free_[at].capacity < block.capacity) ++at;
    free_.insert(free_.begin() + static_cast<std::ptrdiff_t>(at), block);
    kept_ += block.capacity;
}

PoolInUse::PoolInUse(BufferPool& pool) : before_(poolInUse) { poolInUse = &pool; }

// Scopes may nest, so they must end in reverse order.
PoolInUse::~PoolInUse() { poolInUse = before_; }

Buffer::Buffer(size_t size) : pool_(poolInUse), size_(size) {
    if (size == 0) return;
    BufferPool::Block block =
        pool_ ? pool_->Take(size) : BufferPool::Block{new uint8_t[size], size};
    bytes_ = block.bytes;
    capacity_ = block.capacity;
}

// The source is left without a block, so its destructor frees nothing.
Buffer::Buffer(Buffer&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)),
      bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Buffer& Buffer::operator=(Buffer&& other) noexcept {
    if (this != &other) {
        Release();
        pool_ = std::exchange(other.pool_, nullptr);
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void Buffer::Release() {
    // Give needs capacity_, the block's true size, as shrink lowers size_ alone.
    if (bytes_ && pool_)
        pool_->Give({bytes_, capacity_});
    else
        delete[] bytes_;
    pool_ = nullptr;
    bytes_ = nullptr;
    size_ = capacity_ = 0;
}

}  // namespace qvrc

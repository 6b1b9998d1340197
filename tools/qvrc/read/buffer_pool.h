// Memory for a file's bytes, kept by a scanning thread for the next file
// it scans: a run over many files allocates it once a thread, not once a
// file, and never zeroes it (every byte is read into it before it is
// used). A thread that scans many files makes itself a pool and puts it in
// use for as long as it scans; elsewhere a buffer is plain memory. (The
// pool is the thread's own object, not thread-local storage with a
// destructor, which some C runtimes run after that storage is gone.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvrc {

// Bytes a pool keeps at most for its next files: one small file read whole
// and a few windows of a larger one.
constexpr size_t POOL_KEPT_MAX = 2 << 20;

class BufferPool {
public:
    BufferPool() = default;
    ~BufferPool();
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    struct Block {
        uint8_t* bytes;
        size_t capacity;
    };
    Block Take(size_t size);
    void Give(Block block);

private:
    std::vector<Block> free_;  // smallest first
    size_t kept_ = 0;
};

// While it lives, the buffers made on this thread come from `pool`.
class PoolInUse {
public:
    explicit PoolInUse(BufferPool& pool);
    ~PoolInUse();
    PoolInUse(const PoolInUse&) = delete;
    PoolInUse& operator=(const PoolInUse&) = delete;

private:
    BufferPool* before_;
};

class Buffer {
public:
    Buffer() = default;
    // `size` bytes, not set: from the pool in use on this thread, if any.
    explicit Buffer(size_t size);
    ~Buffer() { Release(); }  // back to the pool it came from
    Buffer(Buffer&& other) noexcept;
    Buffer& operator=(Buffer&& other) noexcept;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    uint8_t* data() { return bytes_; }
    const uint8_t* data() const { return bytes_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Fewer bytes: what a short read gave.
    void shrink(size_t size) {
        if (size < size_) size_ = size;
    }

private:
    void Release();

    BufferPool* pool_ = nullptr;
    uint8_t* bytes_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

}  // namespace qvrc

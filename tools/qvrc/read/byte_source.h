// Where the scanner's bytes come from: a file, or memory in tests and fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qvrc {

// Bytes a source holds in memory: from `data`, `size` of them; none when
// `data` is null.
struct ByteView {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to `count` bytes at `offset` and returns how many it read:
    // fewer only at the end of the source or on a read error.
    virtual size_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
    // The bytes from `offset` on, at least `count` of them, where the source
    // holds them in memory (or can read them there), to be used in place
    // rather than copied; none where it does not. Valid while the source
    // lives: what a source has shown is not let go before.
    virtual ByteView View(uint64_t offset, size_t count) {
        (void)offset, (void)count;
        return {};
    }
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit MemorySource(const std::vector<uint8_t>& bytes)
        : MemorySource(bytes.data(), bytes.size()) {}

    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (offset >= size_) return 0;
        size_t available = static_cast<size_t>(size_ - offset);
        size_t n = count < available ? count : available;
        std::memcpy(buffer, data_ + offset, n);
        return n;
    }
    ByteView View(uint64_t offset, size_t count) override {
        if (offset > size_ || count > size_ - offset) return {};
        return {data_ + offset, static_cast<size_t>(size_ - offset)};
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace qvrc

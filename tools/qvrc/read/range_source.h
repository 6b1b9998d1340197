// A part of another byte source as a source of its own, from its first
// byte: a format's parser reads an object found inside a file at its own
// offsets, as it reads a file.
#pragma once

#include <algorithm>

#include "read/byte_source.h"

namespace qvrc {

class RangeSource : public ByteSource {
public:
    // [start, start + size) of `source`, clipped to it.
    RangeSource(ByteSource& source, uint64_t start, uint64_t size)
        : source_(source),
          start_(std::min(start, source.Size())),
          size_(std::min(size, source.Size() - start_)) {}

    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (offset >= size_) return 0;
        return source_.ReadAt(start_ + offset, buffer,
                              static_cast<size_t>(std::min<uint64_t>(count, size_ - offset)));
    }

private:
    ByteSource& source_;
    uint64_t start_, size_;
};

}  // namespace qvrc

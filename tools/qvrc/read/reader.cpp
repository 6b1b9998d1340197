/*
 * Serves bounds-checked reads of a byte source; integers, signature checks and blocks all go
 * through Bytes. It checks the range first, then copies from the current view, which Refill moves
 * when a request falls outside it. Reads thus change shared state, and refills reuse the window's
 * buffer.
 */
#include "read/reader.h"

#include <cstring>

namespace qvrc {

Reader::Reader(ByteSource& source, size_t window)
    : source_(source), windowSize_(window), size_(source.Size()) {}

// Small reads come from the bytes the source holds, or from a window
// copied from it; structures cluster, so most reads cost no call to the
// source.
bool Reader::Bytes(uint64_t offset, void* out, size_t count) {
    if (!Has(offset, count)) return false;
    if (count == 0) return true;
    // Larger than the window: read straight from the source, leaving the current view in place.
    if (count > windowSize_) return source_.ReadAt(offset, out, count) == count;
    // An offset before the view is ruled out first, as the unsigned subtraction would wrap.
    if (!view_ || offset < viewStart_ || offset - viewStart_ + count > viewSize_) {
        if (!Refill(offset, count)) return false;
    }
    std::memcpy(out, view_ + (offset - viewStart_), count);
    return true;
}

bool Reader::Refill(uint64_t offset, size_t count) {
    viewStart_ = offset;
    ByteView held = source_.View(offset, count);
    if (held.data) {
        view_ = held.data;
        viewSize_ = held.size;
        return true;
    }
    size_t span = size_ - offset < windowSize_ ? static_cast<size_t>(size_ - offset) : windowSize_;
    window_.resize(span);
    // Shrunk to what was read, so a short read still serves the bytes it got but not the zeros
    // behind them.
    window_.resize(source_.ReadAt(offset, window_.data(), span));
    view_ = window_.data();
    viewSize_ = window_.size();
    return count <= viewSize_;
}

uint64_t Reader::ReadValue(uint64_t offset, int width, bool bigEndian) {
    uint8_t bytes[8] = {};
    if (!Bytes(offset, bytes, width)) return 0;
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        // Most significant byte first: little-endian 34 12 is taken at index 1, then 0, giving
        // 0x12, then 0x1234.
        int index = bigEndian ? i : width - 1 - i;
        value = (value << 8) | bytes[index];
    }
    return value;
}

uint8_t Reader::U8(uint64_t offset) { return static_cast<uint8_t>(ReadValue(offset, 1, false)); }
uint16_t Reader::U16(uint64_t offset, bool bigEndian) {
    return static_cast<uint16_t>(ReadValue(offset, 2, bigEndian));
}
uint32_t Reader::U32(uint64_t offset, bool bigEndian) {
    return static_cast<uint32_t>(ReadValue(offset, 4, bigEndian));
}
uint64_t Reader::U64(uint64_t offset, bool bigEndian) { return ReadValue(offset, 8, bigEndian); }

bool Reader::Matches(uint64_t offset, const char* magic, size_t count) {
    std::vector<uint8_t> bytes(count);
    return Bytes(offset, bytes.data(), count) && std::memcmp(bytes.data(), magic, count) == 0;
}

std::vector<uint8_t> Reader::Block(uint64_t offset, size_t limit) {
    if (offset >= size_) return {};
    uint64_t available = size_ - offset;
    std::vector<uint8_t> block(available < limit ? static_cast<size_t>(available) : limit);
    // A failed read gives an empty block, not a partial one.
    if (!Bytes(offset, block.data(), block.size())) block.clear();
    return block;
}

}  // namespace qvrc

// Bounds-checked reads of the file's structures. Every offset and size comes
// from the file and is never trusted: a read outside the file fails, and
// the value read is then zero.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "read/byte_source.h"

namespace qvrc {

class Reader {
public:
    // Reads from `source` through a window of `window` bytes: a scan's
    // parsers read much that lies near together; a proof of an object
    // inside a file reads its header.
    explicit Reader(ByteSource& source, size_t window = DEFAULT_WINDOW);
    static constexpr size_t DEFAULT_WINDOW = 64 * 1024;

    uint64_t Size() const { return size_; }
    // True when [offset, offset + count) lies inside the file.
    bool Has(uint64_t offset, uint64_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    // True when `count` records of `each` bytes from `offset` fit in the
    // file: how a count read from the file is checked before it is shown.
    bool Holds(uint64_t offset, uint64_t count, uint64_t each) const {
        return offset <= size_ && (each == 0 || count <= (size_ - offset) / each);
    }

    bool Bytes(uint64_t offset, void* out, size_t count);
    uint8_t U8(uint64_t offset);
    uint16_t U16(uint64_t offset, bool bigEndian = false);
    uint32_t U32(uint64_t offset, bool bigEndian = false);
    uint64_t U64(uint64_t offset, bool bigEndian = false);
    // Whether the bytes at `offset` are exactly `magic`.
    bool Matches(uint64_t offset, const char* magic, size_t count);
    // Whether the bytes at `offset` are the signature `magic`, a literal
    // whose every character counts (embedded NULs too, the final one not).
    template <size_t N>
    bool Matches(uint64_t offset, const char (&magic)[N]) {
        return Matches(offset, magic, N - 1);
    }
    // The whole record (a layout of layout.h's fields) at `offset`; false,
    // and the record zeroed, when it does not lie wholly inside the file.
    template <typename Record>
    bool Read(uint64_t offset, Record& record) {
        static_assert(std::is_trivially_copyable_v<Record> && alignof(Record) == 1);
        if (Bytes(offset, &record, sizeof record)) return true;
        record = Record{};
        return false;
    }
    // As much of the record at `offset` as the file holds, the rest zero, as
    // a loader reads a header cut short; the bytes that were in the file.
    template <typename Record>
    size_t ReadZeroFilled(uint64_t offset, Record& record) {
        static_assert(std::is_trivially_copyable_v<Record> && alignof(Record) == 1);
        record = Record{};
        if (offset >= size_) return 0;
        size_t count =
            size_ - offset < sizeof record ? static_cast<size_t>(size_ - offset) : sizeof record;
        return Bytes(offset, &record, count) ? count : (record = Record{}, 0);
    }
    // Up to `limit` bytes at `offset`, fewer at the end of the file.
    std::vector<uint8_t> Block(uint64_t offset, size_t limit);
    // Hands `each(bytes, size, at)` the `count` bytes at `offset` in parts,
    // in order (`at` from `offset`): in place where the source holds them,
    // else copied; `each` returns false to stop. False when a part could
    // not be read or the bytes do not lie inside the file.
    template <typename Each>
    bool Parts(uint64_t offset, uint64_t count, Each each) {
        if (!Has(offset, count)) return false;
        std::vector<uint8_t> copy;
        for (uint64_t done = 0; done < count;) {
            uint64_t left = count - done;
            ByteView part = source_.View(offset + done, 1);
            if (part.data) {
                part.size = static_cast<size_t>(std::min<uint64_t>(part.size, left));
            } else {
                copy.resize(static_cast<size_t>(std::min<uint64_t>(left, windowSize_)));
                if (source_.ReadAt(offset + done, copy.data(), copy.size()) != copy.size())
                    return false;
                part = {copy.data(), copy.size()};
            }
            if (!each(part.data, part.size, done)) return true;
            done += part.size;
        }
        return true;
    }
    // The bytes from `offset` on, at least `count`, where the source holds
    // them in memory, to be searched in place (ByteSource::View); none
    // where it does not, or they lie outside the file.
    ByteView View(uint64_t offset, size_t count) {
        return Has(offset, count) ? source_.View(offset, count) : ByteView{};
    }

private:
    uint64_t ReadValue(uint64_t offset, int width, bool bigEndian);
    bool Refill(uint64_t offset, size_t count);

    ByteSource& source_;
    size_t windowSize_;
    uint64_t size_;
    // Where small reads come from: the bytes the source holds in memory or,
    // where it holds none, a copy of a window.
    const uint8_t* view_ = nullptr;
    uint64_t viewStart_ = 0;
    size_t viewSize_ = 0;
    std::vector<uint8_t> window_;
};

}  // namespace qvrc

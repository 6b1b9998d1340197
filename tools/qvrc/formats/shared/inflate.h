// Deflate streams (RFC 1951), every code, length and distance checked as a
// decoder must: data that merely starts like a stream fails on its first
// impossible symbol. Decoded to their end, their output counted and
// checked but not kept (where a stream ends, how many bytes it makes and
// their CRC-32, which gzip's trailer states); or their first bytes, for
// formats whose name or table of contents lies inside one (a gzip member,
// a zlib-packed table), decoded to a limit and no further.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "read/reader.h"

namespace qvrc {

struct InflateResult {
    bool ended = false;     // the final block was decoded without a fault
    uint64_t end = 0;       // then the offset just past its last byte
    uint64_t produced = 0;  // bytes of output
    uint32_t crc = 0;       // their CRC-32
};

// Decodes the stream at `start` of `file`, reading at most `limit` bytes of
// it, and stops unended when `goOn()` says no (it is asked now and then).
InflateResult Inflate(Reader& file, uint64_t start, uint64_t limit,
                      const std::function<bool()>& goOn);

enum class InflateEnd {
    Finished,  // the last block ended
    Limit,     // `limit` bytes were decoded before the stream ended
    Damaged,   // the bytes are not deflate data, or end before its end
};

struct Inflated {
    std::vector<uint8_t> bytes;
    InflateEnd end = InflateEnd::Damaged;
};

// The first `limit` bytes of a raw deflate stream in memory.
Inflated Inflate(const uint8_t* data, size_t size, size_t limit);
// A zlib stream (RFC 1950): its two-byte header checked, then its deflate data.
Inflated InflateZlib(const std::vector<uint8_t>& data, size_t limit);

}  // namespace qvrc

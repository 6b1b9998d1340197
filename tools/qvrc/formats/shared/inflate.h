// A deflate stream (RFC 1951) decoded to its end, its output counted and
// checked but not kept: where the stream ends, how many bytes it makes and
// their CRC-32, for the formats that wrap one (gzip's trailer states both).
// Every code, length and distance is checked as a decoder must: data that
// merely starts like a stream fails on its first impossible symbol.
#pragma once

#include <cstdint>
#include <functional>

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

}  // namespace qvrc

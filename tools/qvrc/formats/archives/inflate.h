// The first bytes a deflate stream holds, for formats whose name or table
// of contents lies inside one (a gzip member, a zlib-packed table): decoded
// to a limit, never further.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvrc {

enum class InflateEnd {
    Finished,  // the last block ended
    Limit,     // `limit` bytes were decoded before the stream ended
    Damaged,   // the bytes are not deflate data, or end before its end
};

struct Inflated {
    std::vector<uint8_t> bytes;
    InflateEnd end = InflateEnd::Damaged;
};

// A raw deflate stream (RFC 1951).
Inflated Inflate(const uint8_t* data, size_t size, size_t limit);
// A zlib stream (RFC 1950): its two-byte header checked, then its deflate data.
Inflated InflateZlib(const std::vector<uint8_t>& data, size_t limit);

}  // namespace qvrc

// CRC-32 (the reflected polynomial 0xEDB88320 of zlib, ARJ, EVTX, ...),
// for the formats that check their headers and data with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvrc {

uint32_t Crc32(const uint8_t* data, size_t size);
inline uint32_t Crc32(const std::vector<uint8_t>& bytes) {
    return Crc32(bytes.data(), bytes.size());
}

// The same over data that comes in pieces, a table's pace: for the data a
// format checks whole (a stream's output, an image's payload).
class Crc32Stream {
public:
    void Add(const uint8_t* data, size_t size);
    void Add(uint8_t byte) { crc_ = TABLE[(crc_ ^ byte) & 0xFF] ^ crc_ >> 8; }
    uint32_t Value() const { return ~crc_; }

private:
    static const uint32_t* const TABLE;
    uint32_t crc_ = 0xFFFFFFFF;
};

}  // namespace qvrc

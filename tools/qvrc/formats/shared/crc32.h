// CRC-32 (the reflected polynomial 0xEDB88320 of zlib, ARJ, EVTX, ...),
// for the formats that check their headers with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvrc {

uint32_t Crc32(const uint8_t* data, size_t size);
inline uint32_t Crc32(const std::vector<uint8_t>& bytes) {
    return Crc32(bytes.data(), bytes.size());
}

}  // namespace qvrc

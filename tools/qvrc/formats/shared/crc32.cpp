/*
 * Computes one CRC-32 two ways: bit by bit over a single block, or a byte at a time through a
 * table built at compile time.
 */
#include "formats/shared/crc32.h"

namespace qvrc {

constexpr uint32_t CRC32_POLYNOMIAL = 0xEDB88320;

// Bit by bit: the headers checked are small, and no table is needed.
uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0 - (crc & 1) is all ones when the low bit is set, else zero, which selects the
        // polynomial without a branch.
        for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (CRC32_POLYNOMIAL & (0 - (crc & 1)));
    }
    return ~crc;
}

namespace {

struct Crc32Table {
    uint32_t entries[256];
    constexpr Crc32Table() : entries() {
        for (uint32_t value = 0; value < 256; ++value) {
            uint32_t crc = value;
            for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (CRC32_POLYNOMIAL & (0 - (crc & 1)));
            // For value 0x80, seven shifts leave 1 and the eighth gives 0xEDB88320.
            entries[value] = crc;
        }
    }
};
constexpr Crc32Table CRC32_TABLE;

}  // namespace

const uint32_t* const Crc32Stream::TABLE = CRC32_TABLE.entries;

void Crc32Stream::Add(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) Add(data[i]);
}

}  // namespace qvrc

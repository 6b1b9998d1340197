// Unsigned base-128 numbers (LEB128, as Go and WebAssembly write them):
// seven bits a byte, the lowest first, the top bit set on every byte but
// the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "read/reader.h"

namespace qvrc {

// The number at `at` in `data`, `at` moved past it; false when it runs past
// the data or past `maxBytes` bytes (10 hold any 64-bit value).
inline bool DecodeVarint(std::string_view data, size_t& at, uint64_t& value, size_t maxBytes = 10) {
    value = 0;
    for (size_t i = 0; i < maxBytes && at < data.size(); ++i) {
        uint8_t byte = static_cast<uint8_t>(data[at++]);
        value |= uint64_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) return true;
    }
    return false;
}

// The same, read from the file.
inline bool DecodeVarint(Reader& file, uint64_t& at, uint64_t& value, size_t maxBytes = 10) {
    std::vector<uint8_t> bytes = file.Block(at, maxBytes);
    std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t used = 0;
    if (!DecodeVarint(data, used, value, maxBytes)) return false;
    at += used;
    return true;
}

}  // namespace qvrc

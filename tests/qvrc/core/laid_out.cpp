// Bytes of no format: what the scan says of data it cannot name.
#include "lay_out.h"

#include <cstdint>
#include <string>

namespace fixtures::core {
namespace {

Bytes Cycle(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

}  // namespace

std::vector<Fixture> LaidOut(const Made&) {
    return {
        {"unknown", Builder(6).At(0).U8(1).U8(2).U8(0).U8(3).U8(4).U8(0).Done()},
        {"uniform", Bytes(4096, 0xAA)},
        {"every-byte", Cycle(256 * 64)},
    };
}

}  // namespace fixtures::core

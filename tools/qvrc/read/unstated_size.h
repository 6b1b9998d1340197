// Files that hold bytes although their system states a size of 0 (Linux's
// /proc files, natively or through Wine): read whole when they are opened,
// up to a bound, and served from memory, since no size can be trusted to
// read them by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvrc {

constexpr size_t UNSTATED_SIZE_MAX = 16 << 20;
constexpr char UNSTATED_SIZE_TOO_LARGE[] =
    "cannot scan (its size is not stated and it holds more than 16 MiB)";

// The bytes from offset 0 on through `readOnce(offset, buffer, count)`,
// which gives how many it read and 0 at the end (or on a failure, which the
// caller remembers); false when there are more than UNSTATED_SIZE_MAX.
template <typename ReadOnce>
bool ReadToEnd(ReadOnce readOnce, std::vector<uint8_t>& bytes) {
    constexpr size_t BLOCK = 1 << 16;
    bytes.clear();
    for (;;) {
        size_t at = bytes.size();
        bytes.resize(at + BLOCK);
        size_t got = readOnce(uint64_t(at), bytes.data() + at, BLOCK);
        bytes.resize(at + got);
        if (got == 0) return true;
        if (bytes.size() > UNSTATED_SIZE_MAX) return false;
    }
}

}  // namespace qvrc

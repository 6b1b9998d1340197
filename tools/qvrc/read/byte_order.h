// Fields of pinned records read from a file of either byte order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace qvrc {

static_assert(std::endian::native == std::endian::little, "fields are swapped for big-endian files only");

// A field as the host reads it, from a file in `bigEndian` order or not.
template <typename T>
T InOrder(T value, bool bigEndian) {
    if (!bigEndian) return value;
    using U = std::make_unsigned_t<T>;
    U in = static_cast<U>(value), out = 0;
    for (size_t i = 0; i < sizeof(T); ++i) out = static_cast<U>((out << 8) | ((in >> (8 * i)) & 0xFF));
    return static_cast<T>(out);
}

}  // namespace qvrc
